# Keys typed while the program gives the terminal back never reach the shell:
# the test build's program holds its hand-back open (it stops itself right
# before the terminal's modes are restored), keys are typed into that moment,
# and once it goes on, the shell after it finds nothing to read.
. "$(dirname "$0")/lib.sh"

if ! grep -q DBDEL_TEST_HOLD_HAND_BACK "$DBDEL"; then
  echo "skipped $test_name: $DBDEL is not a test build (no hook to hold the hand-back)"
  exit 0
fi

write_control
dblist "$work/DBList" ALPHA BRAVO
# Whatever reaches the shell's side of the terminal within a second.
pane_after="stty -icanon min 0 time 10; cat >.after; stty icanon"
start_dbdel DBDEL_TEST_HOLD_HAND_BACK=1
wait_for 2 29 "Delete Database Utility"
keys Escape
for i in $(seq 50); do
  [ "$(ps -o stat= -p "$(dbdel_pid)" 2>/dev/null | cut -c1)" = T ] && break
  sleep 0.1
done
[ "$(ps -o stat= -p "$(dbdel_pid)" | cut -c1)" = T ] || fail "the program did not hold its hand-back"
keys -l '[B'
keys -l 'echo typed ahead'
keys Enter
sleep 0.3
kill -CONT "$(dbdel_pid)"
[ "$(wait_end)" = 0 ] || fail "exit status $(cat "$work/.status")"
[ -e "$work/.after" ] || fail "the shell did not read after the program"
[ ! -s "$work/.after" ] || fail "the shell read: $(od -An -c "$work/.after")"
expect_terminal_back
pass
