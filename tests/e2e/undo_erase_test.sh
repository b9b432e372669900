# --undo of the erase of the last entry: the file made again byte for byte,
# with its mode, from the journal; nothing else is left in the directory;
# --dry-run says it would create DBList and writes nothing.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
mkdir data || fail "no data directory"

dblist data/DBList ONLY
mark_header data/DBList
chmod 0604 data/DBList
cp -p data/DBList .before
expect 0 "removed ONLY (record 1)
erased DBList" "" "$DBDEL" --remove-record 1 --yes --verbose data
[ -z "$(ls -A data)" ] || fail "DBList not erased: $(ls -A data)"
expect 0 "would restore ONLY (record 1)
would create DBList" "" "$DBDEL" --undo --dry-run data
[ -z "$(ls -A data)" ] || fail "--dry-run wrote: $(ls -A data)"
journal_size=$(stat -c %s "$DBDEL_JOURNAL")
umask 077
expect 0 "restored ONLY (record 1)
created DBList" "" "$DBDEL" --undo --yes --verbose data
same_file data/DBList .before "the list made again"
[ "$(stat -c %a data/DBList)" = 604 ] || fail "mode $(stat -c %a data/DBList)"
[ "$(ls -A data)" = DBList ] || fail "left in the directory: $(ls -A data)"
[ "$(stat -c %s "$DBDEL_JOURNAL")" -gt "$journal_size" ] || fail "no undo line"
[ "$(tail -n 1 "$DBDEL_JOURNAL" | jq -r .event)" = undone ] || fail "the last line: $(tail -n 1 "$DBDEL_JOURNAL")"
expect 1 "" "dbdel: nothing to undo in data" "$DBDEL" --undo --yes data
pass
