# Repeated --undo takes removals back newest first; --undo-record N takes
# back the newest removal of record N; --dry-run says what it would restore
# and writes nothing, --verbose what it restored.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

dblist DBList ALPHA BRAVO CHARLIE DELTA
mark_header DBList
cp DBList .before
for record in 2 4 3; do expect 0 "" "" "$DBDEL" --remove-record "$record" --yes; done
cp DBList .removed
cp "$DBDEL_JOURNAL" .journal-before

expect 0 "would restore CHARLIE (record 3)" "" "$DBDEL" --undo --dry-run
expect 0 "would restore DELTA (record 4)" "" "$DBDEL" --undo-record 4 -n
same_file DBList .removed "--dry-run"
same_file "$DBDEL_JOURNAL" .journal-before "--dry-run's journal"

expect 0 "restored DELTA (record 4)" "" "$DBDEL" --undo-record 4 --yes --verbose
expect 1 "" "dbdel: nothing to undo in ." "$DBDEL" --undo-record 4 --yes
expect 0 "restored CHARLIE (record 3)" "" "$DBDEL" --undo -yv
expect 0 "restored BRAVO (record 2)" "" "$DBDEL" --undo -yv
same_file DBList .before "all three undone"
expect 1 "" "dbdel: nothing to undo in ." "$DBDEL" --undo --yes
pass
