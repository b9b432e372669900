# A DBList that is a symbolic link: the removal of its only entry writes
# through the link but never erases it, so the link and the file it leads
# to both stay (history "done", not "erased"); the removal of another entry
# writes through it as well.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

mkdir lists
dblist lists/real ALPHA
ln -s lists/real DBList
expect 0 "removed ALPHA (record 1)" "" "$DBDEL" --remove ALPHA --yes --verbose
[ -L DBList ] || fail "the link was erased"
dblist .expected --hex "$removed_record"
same_file lists/real .expected "the file the link leads to"
"$DBDEL" --history >.history 2>&1 || fail "--history: $(cat .history)"
[ "$(cut -f 3- .history)" = "$(printf '1\tALPHA\tdone')" ] || fail "--history: $(cat .history)"
expect 0 "" "" "$DBDEL" --list

dblist lists/real ALPHA BRAVO
expect 0 "" "" "$DBDEL" --remove BRAVO --yes
dblist .expected ALPHA --hex "$removed_record"
same_file lists/real .expected "the other entry, through the link"
pass
