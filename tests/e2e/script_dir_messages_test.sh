# The script mode's messages about DBList name it with the DIR of the
# command line, as given and in its printable form, so that a loop over
# directories tells which one failed; without DIR they name DBList alone,
# and messages that name something else stay as they are.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

header="the header's record size is not 15 (1003)"
mkdir sub "tab	dir" empty dirlist
dblist sub/DBList --record-size 14 ALPHA
dblist "tab	dir/DBList" ALPHA
chmod u-w "tab	dir/DBList"
dblist empty/DBList --hex 'ffffffff 03 44454c 00000000000000'
mkdir dirlist/DBList
cp -r sub top && mv top/DBList . && rmdir top

expect 3 "" "dbdel: sub/DBList, record 0: $header" "$DBDEL" --list sub
expect 3 "" "dbdel: sub/DBList, record 0: $header" "$DBDEL" --remove ALPHA -y sub/
expect 3 "" "dbdel: $work/sub/DBList, record 0: $header" "$DBDEL" --remove ALPHA -y "$work/sub"
expect 3 "" "dbdel: ./DBList, record 0: $header" "$DBDEL" --list .
expect 3 "" "dbdel: DBList, record 0: $header" "$DBDEL" --list
expect 3 "" "dbdel: tab?dir/DBList is read-only" "$DBDEL" --remove ALPHA -y "tab	dir"
expect 1 "" "dbdel: empty/DBList has no entries in use" "$DBDEL" --remove ALPHA -y empty
expect 3 "" "dbdel: cannot open dirlist/DBList: Is a directory" "$DBDEL" --list dirlist
# What names no list, or names DIR already, is as without DIR.
chmod u+w "tab	dir/DBList"
expect 1 "" "dbdel: no entry in use named ZULU" "$DBDEL" --remove ZULU -y "tab	dir"
rm -r dirlist/DBList
expect 1 "" "dbdel: no DBList in dirlist" "$DBDEL" --remove ALPHA -y dirlist
pass
