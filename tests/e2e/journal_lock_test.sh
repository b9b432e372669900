# The journal's lock is waited for as DBList's is: a removal whose journal
# another run holds (an undo, here stopped between its writes by the test
# build's hook) gives up after --wait seconds (exit 4, nothing removed), and
# an ending signal ends its wait at once, though the removal holds the
# ending signals back while it records. A journal that is DBList itself is
# refused at once, by the removal and by the undo, with nothing written.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

if ! grep -q DBDEL_TEST_STOP_BETWEEN_UNDO_WRITES "$DBDEL"; then
  echo "skipped $test_name: $DBDEL is not a test build (no hook to stop an undo between its writes)"
  exit 0
fi

mkdir held other || fail "no directories"
dblist held/DBList ALPHA BRAVO CHARLIE
mark_header held/DBList
cp held/DBList .held
dblist other/DBList ONE TWO
cp other/DBList .other
expect 0 "" "" "$DBDEL" --remove BRAVO --yes held

DBDEL_TEST_STOP_BETWEEN_UNDO_WRITES=1 "$DBDEL" --undo --yes held </dev/null >.undo.out 2>.undo.err &
holder=$!
wait_stopped "$holder" "the undo did not stop between its writes"

t0=$(date +%s%N)
expect 4 "" "dbdel: cannot record the removal for --undo: the journal is in use by another program; nothing was removed" \
  timeout 10 "$DBDEL" --remove TWO --yes --wait 1 other
ms=$((($(date +%s%N) - t0) / 1000000))
[ "$ms" -ge 900 ] && [ "$ms" -lt 5000 ] || fail "gave up after $ms ms, not after --wait 1"
same_file other/DBList .other "DBList after a removal that gave up"

"$DBDEL" --remove TWO --yes --wait 60 other </dev/null >.out 2>.err &
waiter=$!
sleep 0.5
kill -TERM "$waiter"
for i in $(seq 20); do
  kill -0 "$waiter" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$waiter" 2>/dev/null; then
  kill -KILL "$waiter"
  fail "SIGTERM did not end the journal's wait within 2 s"
fi
wait "$waiter"
status=$?
[ "$status" = 143 ] || fail "SIGTERM during the journal's wait: status $status, stderr $(cat .err)"
same_file other/DBList .other "DBList after SIGTERM in the journal's wait"

kill -KILL "$holder"
wait "$holder" 2>/dev/null
expect 0 "restored BRAVO (record 2)" "" "$DBDEL" --undo --yes --verbose held
same_file held/DBList .held "the undo finished after the kill"

expect 3 "" "dbdel: cannot record the removal for --undo: $work/other/DBList is DBList itself; nothing was removed" \
  env DBDEL_JOURNAL="$work/other/DBList" timeout 10 "$DBDEL" --remove TWO --yes other
expect 3 "" "dbdel: $work/other/DBList is DBList itself" \
  env DBDEL_JOURNAL="$work/other/DBList" timeout 10 "$DBDEL" --undo --yes other
same_file other/DBList .other "DBList named as the journal"
pass
