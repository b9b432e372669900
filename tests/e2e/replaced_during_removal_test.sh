# Another program that puts another list in DBList's place while a removal's
# record is being made durable: the removal writes nothing more and says so,
# in both front ends, and --history tells it failed. strace holds the
# record's sync (the run's second fdatasync, after the journal's line) for a
# second, while the test renames the other list over the name.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP $test_name: strace cannot trace here"
  exit 0
fi
hold_record_sync="strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:delay_enter=1000000:when=2"

# put_other: another list renamed over DBList once the removal is under way.
put_other() {
  dblist .other OTHER LIST
  sleep 0.5
  mv .other DBList
}

# The script mode: exit 4, the message, the other list left as it was.
dblist DBList ALPHA BRAVO CHARLIE
put_other &
$hold_record_sync "$DBDEL" --remove BRAVO --yes >.out 2>.err </dev/null
status=$?
wait
[ "$status" = 4 ] || fail "--remove: status $status, stderr $(cat .err)"
[ "$(cat .err)" = "dbdel: DBList was replaced by another program during the removal" ] ||
  fail "--remove: said '$(cat .err)'"
dblist .expected OTHER LIST
same_file DBList .expected "--remove: the other list"
"$DBDEL" --history >.history 2>&1 || fail "--history: $(cat .history)"
[ "$(cut -f 3- .history)" = "$(printf '2\tBRAVO\tfailed')" ] || fail "--history: $(cat .history)"

# The screen: the message box, nothing more written.
write_control
dblist DBList ALPHA BRAVO CHARLIE
new_pane 80 25 \
  "sleep 0.3; cd '$work' && $hold_record_sync '$DBDEL'; echo \$? >.status; stty -a >.stty; sleep 600"
remove_second
put_other
wait_for 13 21 "DBList was replaced by another program" || fail "no message: $(screen)"
text_at 14 31 "during the removal." || fail "the message's second line: $(screen)"
keys Escape
[ "$(wait_end)" = 0 ] || fail "the screen: exit status"
same_file DBList .expected "the screen: the other list"
"$DBDEL" --history >.history 2>&1 || fail "--history: $(cat .history)"
[ "$(head -1 .history | cut -f 3-)" = "$(printf '2\tBRAVO\tfailed')" ] || fail "--history: $(cat .history)"
pass
