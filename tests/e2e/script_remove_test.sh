# --remove and --remove-record on the real program, without a terminal: the
# bytes each removal writes, the erase of the last entry, --dry-run, and the
# message and status of each failure.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

# list_of OUT ENTRY...: a DBList; each ENTRY is a name in use, "-" a deleted
# record, "+" a removed one.
list_of() {
  local out=$1 s args=()
  shift
  for s in "$@"; do
    case $s in
      -) args+=(--hex 'ffffffff 03 44454c 00000000000000') ;;
      +) args+=(--hex "$removed_record") ;;
      *) args+=("$s") ;;
    esac
  done
  dblist "$out" "${args[@]}"
}
names=()
for i in $(seq 1 30); do names+=("$(printf 'N%02d' "$i")"); done
many=("${names[@]:0:10}" - "${names[@]:10:20}")  # N25 is the 25th in use, record 26


# The 25th entry in use, by name.
list_of DBList "${many[@]}"
expect 0 "" "" "$DBDEL" --remove N25 --yes
list_of .expected "${many[@]:0:25}" + "${many[@]:26}"
same_file DBList .expected "--remove N25"
# By record number, with -v; and both together.
expect 0 "removed N02 (record 2)" "" "$DBDEL" --remove-record 2 -y -v
list_of .expected N01 + "${many[@]:2:23}" + "${many[@]:26}"
same_file DBList .expected "--remove-record 2"
expect 1 "" "dbdel: record 3 is named N03, not N04" "$DBDEL" --remove N04 --remove-record 3 -y
expect 0 "" "" "$DBDEL" --remove N03 --remove-record 3 -y

# What removes nothing.
cp DBList .before
expect 1 "" "dbdel: no entry in use named N99" "$DBDEL" --remove N99 -y
expect 1 "" "dbdel: record 2 is not an entry in use" "$DBDEL" --remove-record 2 -y
expect 1 "" "dbdel: record 11 is not an entry in use" "$DBDEL" --remove-record 11 -y
expect 1 "" "dbdel: record 999 is not an entry in use" "$DBDEL" --remove-record 999 -y
expect 2 "" "dbdel: not removing without --yes when standard input is not a terminal" "$DBDEL" --remove N05
expect 2 "" "dbdel: invalid record number '0'
Try 'dbdel --help' for more information." "$DBDEL" --remove-record 0 -y
same_file DBList .before "nothing removed"

# A name that several entries share.
list_of DBList ALPHA DUP - BRAVO DUP
cp DBList .before
expect 1 "" "dbdel: DUP is the name of records 2, 5; choose one with --remove-record" "$DBDEL" --remove DUP -y
same_file DBList .before "an ambiguous name"
expect 0 "" "" "$DBDEL" --remove DUP --remove-record 5 -y
list_of .expected ALPHA DUP - BRAVO +
same_file DBList .expected "the second DUP"

# --dry-run: says what it would do, writes nothing, asks nothing.
touch -d '2001-02-03 04:05:06' DBList
cp -p DBList .before
expect 0 "would remove BRAVO (record 4)" "" "$DBDEL" --remove BRAVO --dry-run
same_file DBList .before "--dry-run"
list_of DBList ONLY
touch -d '2001-02-03 04:05:06' DBList
cp -p DBList .before
expect 0 "would remove ONLY (record 1)
would erase DBList" "" "$DBDEL" --remove ONLY -n
same_file DBList .before "--dry-run"
[ "$(stat -c %Y DBList)" = "$(stat -c %Y .before)" ] || fail "--dry-run changed the file's time"

# The last entry in use: DBList is erased.
expect 0 "removed ONLY (record 1)
erased DBList" "" "$DBDEL" --remove ONLY -y -v
[ ! -e DBList ] || fail "DBList was not erased"
expect 1 "" "dbdel: no DBList in ." "$DBDEL" --remove ONLY -y
mkdir sub
expect 1 "" "dbdel: no DBList in sub" "$DBDEL" --remove ONLY -y sub
expect 1 "" "dbdel: cannot use directory 'none': No such file or directory" "$DBDEL" --remove ONLY -y none
# An empty DIR, from a script whose variable is unset, removes nothing here.
list_of DBList ONLY
cp DBList .before
expect 1 "" "dbdel: cannot use directory '': No such file or directory" "$DBDEL" --remove ONLY -y ""
expect 1 "" "dbdel: cannot use directory '': No such file or directory" "$DBDEL" --list ""
same_file DBList .before "an empty DIR"
list_of DBList -
expect 1 "" "dbdel: DBList has no entries in use" "$DBDEL" --remove ONLY -y
list_of DBList ALPHA
chmod u-w DBList
expect 3 "" "dbdel: DBList is read-only" "$DBDEL" --remove ALPHA -y
chmod u+w DBList
dblist DBList --record-size 14 ALPHA
expect 3 "" "dbdel: DBList, record 0: the header's record size is not 15 (1003)" "$DBDEL" --remove ALPHA -y
grep -q '^Record: 0' REDAZAV.ERR || fail "no report file"
[ ! -e CONTROL ] || fail "CONTROL was made"

# Standard output that fails: --dry-run says so; a removal already done says
# that it was, and that the output failed; both end with 3.
list_of DBList ALPHA BRAVO
"$DBDEL" --remove ALPHA --dry-run >/dev/full 2>.err
[ $? = 3 ] && [ "$(cat .err)" = "dbdel: write error: No space left on device" ] || fail "--dry-run to /dev/full: $(cat .err)"
"$DBDEL" --remove ALPHA -y -v >/dev/full 2>.err
[ $? = 3 ] || fail "-v to /dev/full: status"
[ "$(cat .err)" = "dbdel: removed ALPHA (record 1), but standard output failed: No space left on device" ] ||
  fail "-v to /dev/full: $(cat .err)"
list_of .expected + BRAVO
same_file DBList .expected "-v to /dev/full"

# A damaged list whose million records are all zeros: each is in use under an
# empty name. The message names ten records and counts the rest, whatever
# the file holds, and nothing is removed.
dblist DBList
head -c 15000000 /dev/zero >>DBList
cp DBList .before
"$DBDEL" --remove '' --yes >.out 2>.err
[ $? = 1 ] || fail "a million empty names: status"
[ "$(cat .err)" = "dbdel:  is the name of records 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 999990 more; choose one with --remove-record" ] ||
  fail "a million empty names: $(head -c 300 .err)"
[ "$(stat -c %s .err)" -lt 1024 ] || fail "a million empty names: $(stat -c %s .err) bytes of message"
cmp -s DBList .before || fail "a million empty names: DBList changed"
rm -f .before
pass
