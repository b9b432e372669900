# An undo killed between its two writes of the record (the test build stops
# itself there; the test kills it) leaves the record half restored, never in
# use: its status still the removal's, its other bytes back. The journal's
# undo line, written before the first write, makes the history say the undo
# was cut off, and a second --undo finishes it byte for byte.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

if ! grep -q DBDEL_TEST_STOP_BETWEEN_UNDO_WRITES "$DBDEL"; then
  echo "skipped $test_name: $DBDEL is not a test build (no hook to stop an undo between its writes)"
  exit 0
fi

dblist DBList ALPHA BRAVO CHARLIE
mark_header DBList
cp DBList .before
expect 0 "" "" "$DBDEL" --remove BRAVO --yes
cp DBList .removed

DBDEL_TEST_STOP_BETWEEN_UNDO_WRITES=1 "$DBDEL" --undo --yes </dev/null >.out 2>.err &
pid=$!
wait_stopped "$pid" "the undo did not stop between its writes"
kill -KILL "$pid"
wait "$pid" 2>/dev/null

record() { tail -c +$((2 * 15 + 1 + $2)) "$1" | head -c "$3" | od -An -tx1 | tr -d ' \n'; }
[ "$(record DBList 0 4)" = "$(record .removed 0 4)" ] || fail "the status is not the removal's: $(record DBList 0 4)"
[ "$(record DBList 4 11)" = "$(record .before 4 11)" ] || fail "bytes 4-14 not back: $(record DBList 4 11)"
"$DBDEL" --history >.history || fail "--history"
[ "$(cut -f 3- .history)" = "2	BRAVO	undo cut off" ] || fail "--history after the kill: $(cat .history)"

expect 0 "restored BRAVO (record 2)" "" "$DBDEL" --undo --yes --verbose
same_file DBList .before "the second undo"
"$DBDEL" --history >.history || fail "--history"
[ "$(cut -f 3- .history)" = "2	BRAVO	undone" ] || fail "--history at the end: $(cat .history)"
pass
