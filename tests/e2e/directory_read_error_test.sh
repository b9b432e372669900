# A directory that cannot be read while DBList's name is looked for (the
# list is there as "dblist") is a failed read of DBList, never "no DBList":
# exit 3 with the record-file line in the script mode, the fatal report on
# the screen. strace makes the directory's read fail with EIO.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP $test_name: strace cannot trace here"
  exit 0
fi
# unreadable N: the Nth read of the directory fails (the screen reads it
# first for CONTROL's name in small letters).
unreadable() { echo "strace -f -qq -o /dev/null -e trace=getdents64 -e inject=getdents64:error=EIO:when=$1"; }

dblist dblist ALPHA BRAVO
cp dblist .before
line="dbdel: DBList, record 0: cannot read: Input/output error (100)"
expect 3 "" "$line" $(unreadable 1) "$DBDEL" --list
expect 3 "" "$line" $(unreadable 1) "$DBDEL" --remove ALPHA --yes
same_file dblist .before "--remove"

write_control
new_pane 80 25 \
  "sleep 0.3; cd '$work' && $(unreadable 2) '$DBDEL'; echo \$? >.status; stty -a >.stty; sleep 600"
wait_for 20 8 "100: Run REZorev"
keys Enter
[ "$(wait_end)" = 0 ] || fail "the screen: exit status"
same_file dblist .before "the screen"
grep -q "Record: 0" REDAZAV.ERR || fail "the report: $(cat REDAZAV.ERR)"
pass
