# --undo on the real program takes back a removal by the screen and one by
# --remove, each leaving DBList byte for byte as it was, its header (byte
# 14 not 0) included; --history shows both undone.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

write_control
dblist DBList --first-free 7 --free-count 1 ALPHA BRAVO CHARLIE
mark_header DBList
cp DBList .before
start_dbdel
remove_second
[ "$(wait_end)" = 0 ] || fail "the screen's removal: exit status"
cmp -s DBList .before && fail "the screen removed nothing"
expect 0 "restored BRAVO (record 2)" "" "$DBDEL" --undo --yes --verbose
same_file DBList .before "the screen's removal undone"

expect 0 "" "" "$DBDEL" --remove CHARLIE --yes
cmp -s DBList .before && fail "--remove removed nothing"
expect 0 "" "" "$DBDEL" --undo --yes "$work"
same_file DBList .before "--remove undone"

"$DBDEL" --history >.history 2>.err || fail "--history: $(cat .err)"
[ "$(cut -f 3- .history)" = "3	CHARLIE	undone
2	BRAVO	undone" ] || fail "--history: $(cat .history)"
expect 1 "" "dbdel: nothing to undo in ." "$DBDEL" --undo --yes
pass
