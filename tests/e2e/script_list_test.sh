# --list and --json on the real program, without a terminal: every entry in
# use (more than 20, deleted records between), names holding control bytes
# and bytes 80h-FFh written as glyphs (UTF-8) or '?' (ASCII), JSON that
# parses back to the same records and bytes; the failures' messages and
# statuses.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

deleted='ffffffff 03 44454c 00000000000000'
args=()
for i in $(seq 1 22); do
  args+=("$(printf 'DB%02d' "$i")")
  [ $((i % 5)) = 0 ] && args+=(--hex "$deleted")
done
args+=(--hex '00000000 04 011b0a7f 000000000000')  # a smiley, ESC, LF, DEL
args+=(--hex '00000000 03 80e1ff 00000000000000')   # C cedilla, sharp s, no-break space
args+=(--hex '00000000 0c 4142434445464748494a')    # a length above 10: the 10 bytes
args+=(--hex '00000000 03 225c00 00000000000000')   # a quote, a backslash, NUL
args+=(--hex "$deleted")
dblist DBList "${args[@]}"
# Records: DB01-DB05 are 1-5, a deleted 6, DB06-DB10 7-11, ... DB21 25, DB22 26,
# then 27-30 the odd names, 31 deleted.

expected_utf8() {
  for i in $(seq 1 22); do printf 'DB%02d\n' "$i"; done
  printf '\u263a\u2190\u25d9\u2302\n'
  printf '\u00c7\u00df\u00a0\n'
  printf 'ABCDEFGHIJ\n'
  printf '"\\ \n'
}
LC_ALL=C.UTF-8 "$DBDEL" --list >.out 2>.err
[ $? = 0 ] || fail "--list: exit status"
[ ! -s .err ] || fail "--list: stderr $(cat .err)"
cmp -s .out <(expected_utf8) || fail "--list in UTF-8: $(od -c .out | head -20)"

LC_ALL=C "$DBDEL" --list >.out
cmp -s .out <(expected_utf8 | head -22; printf '????\n???\nABCDEFGHIJ\n"\\?\n') || fail "--list in ASCII: $(cat -A .out | tail -5)"

LC_ALL=C.UTF-8 "$DBDEL" --list --records . >.out
records=$(cut -f1 .out | tr '\n' ' ')
[ "$records" = "1 2 3 4 5 7 8 9 10 11 13 14 15 16 17 19 20 21 22 23 25 26 27 28 29 30 " ] || fail "--records: $records"
[ "$(sed -n 21p .out)" = "$(printf '25\tDB21')" ] || fail "--records line: $(sed -n 21p .out)"

LC_ALL=C "$DBDEL" --list --json >.json || fail "--json: exit status"
[ "$(jq length .json)" = 26 ] || fail "--json: not 26 objects"
[ "$(jq -r '.[20] | "\(.record) \(.name) \(.bytes)"' .json)" = "25 DB21 44423231" ] || fail "--json entry: $(jq -c '.[20]' .json)"
[ "$(jq -r '.[22].bytes' .json)" = "011b0a7f" ] || fail "--json bytes"
[ "$(jq -r '.[22].name' .json)" = "$(printf '\u263a\u2190\u25d9\u2302')" ] || fail "--json name is not UTF-8 glyphs"
[ "$(jq -r '.[25].name' .json)" = "$(printf '"\\ ')" ] || fail "--json escapes"
[ "$(jq -r '.[24].bytes' .json)" = "4142434445464748494a" ] || fail "--json long name"

# A closed pipe ends the listing quietly.
"$DBDEL" --list 2>.err | head -1 >/dev/null
[ ! -s .err ] || fail "a closed pipe: $(cat .err)"
# A failed write is a message and status 3; --help and --version, as the
# usual tools do, say so and end with 1.
"$DBDEL" --list >/dev/full 2>.err
[ $? = 3 ] || fail "/dev/full: status"
[ "$(cat .err)" = "dbdel: write error: No space left on device" ] || fail "/dev/full: $(cat .err)"
for option in --help --version; do
  "$DBDEL" $option >/dev/full 2>.err
  [ $? = 1 ] || fail "$option to /dev/full: status"
  [ "$(cat .err)" = "dbdel: write error: No space left on device" ] || fail "$option to /dev/full: $(cat .err)"
done

# Read-only lists are listed.
cp DBList .full
chmod u-w DBList
[ "$("$DBDEL" --list | wc -l)" = 26 ] || fail "a read-only list is not listed"
chmod u+w DBList

# Nothing in use, or no DBList: nothing, status 0.
dblist DBList --hex "$deleted"
[ -z "$("$DBDEL" --list)" ] || fail "nothing in use"
[ "$("$DBDEL" --list --json)" = "[]" ] || fail "nothing in use: --json"
rm DBList
"$DBDEL" --list >.out 2>.err
[ $? = 0 ] && [ ! -s .out ] && [ ! -s .err ] || fail "no DBList"
[ "$("$DBDEL" --list --json)" = "[]" ] || fail "no DBList: --json"

# A broken header: what failed, in plain words, on stderr, and status 3; a
# listing only reads, so it writes no report file (nor anything else).
dblist DBList --record-size 14 ALPHA
before=$(ls -A)
"$DBDEL" --list >.out 2>.err
[ $? = 3 ] || fail "broken header: status"
[ "$(cat .err)" = "dbdel: DBList, record 0: the header's record size is not 15 (1003)" ] ||
  fail "broken header: $(cat .err)"
[ ! -e REDAZAV.ERR ] || fail "--list wrote REDAZAV.ERR"
[ "$(ls -A)" = "$before" ] || fail "--list left files: $(ls -A)"
[ ! -e CONTROL ] || fail "CONTROL was made"
pass
