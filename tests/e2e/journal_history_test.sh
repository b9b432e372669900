# --history on the real program: the removals of DIR matched by its real
# path (a symbolic link to it names it too), --all over two directories with
# the directory first (a control character in its name written as '?'),
# damaged lines skipped with one warning each naming its number (a removal
# after a line cut short starting a line of its own), a missing
# journal as an empty history, a journal that cannot be read as exit 3; and
# no file written.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
journal=$DBDEL_JOURNAL

# Nothing journaled yet: an empty history, [] as JSON.
mkdir -p one "tw"$'\t'"o"
expect 0 "" "" "$DBDEL" --history one
expect 0 "[]" "" "$DBDEL" --history --json one
expect 0 "[]" "" "$DBDEL" --history --json --all
[ ! -e "$(dirname "$journal")" ] || fail "--history made the journal's directory"

dblist one/DBList ALPHA BRAVO ECHO
dblist "tw"$'\t'"o/DBList" CHARLIE DELTA
"$DBDEL" --remove ALPHA --yes one || fail "removal in one"
"$DBDEL" --remove-record 2 --yes "tw"$'\t'"o" || fail "removal in two"
"$DBDEL" --remove BRAVO --yes "$work/one/" || fail "second removal in one"
ln -s one link

cols() { cut -f2-; }  # without the time
"$DBDEL" --history one >.out 2>.err || fail "--history one: $(cat .err)"
[ -z "$(cat .err)" ] || fail "--history one: stderr $(cat .err)"
[ "$(cols <.out)" = "$(printf '2\tBRAVO\tdone\n1\tALPHA\tdone' | sed "s/^/$(id -un)\t/")" ] ||
  fail "--history one: $(cat .out)"
"$DBDEL" --history link >.link || fail "--history link"
cmp -s .out .link || fail "a link to DIR names another directory: $(cat .link)"
"$DBDEL" --history "tw"$'\t'"o" | cut -f3- >.two
[ "$(cat .two)" = "$(printf '2\tDELTA\tdone')" ] || fail "--history two: $(cat .two)"

# --all: every directory, newest first, the directory first; a control
# character never reaches the output.
"$DBDEL" --history --all >.all || fail "--history --all"
[ "$(cut -f1,4,5 .all)" = "$(printf '%s\t2\tBRAVO\n%s\t2\tDELTA\n%s\t1\tALPHA' "$work/one" "$work/tw?o" "$work/one")" ] ||
  fail "--history --all: $(cat .all)"
! grep -q $'\x09o/' .all || fail "a tab of a name in --all's output"
[ "$("$DBDEL" --history --all --json | jq -r '.[].dir' | sort -u | wc -l)" = 2 ] || fail "--all --json dirs"
[ "$("$DBDEL" --history --all --json | jq -r '.[1].dir')" = "$work/tw"$'\t'"o" ] || fail "--json keeps the name"

# Damaged lines: skipped, each with a warning naming its number, the newest
# first; the rest listed.
cp "$journal" .good
{
  head -n 2 .good
  echo 'not json'
  tail -n +3 .good
  printf '{"event": "removal", "id": "cut'
} >"$journal"
lines=$(wc -l <.good)
expect 0 "$(cat .all)" "dbdel: the journal's line $((lines + 2)) is damaged and was skipped
dbdel: the journal's line 3 is damaged and was skipped" "$DBDEL" --history --all
"$DBDEL" --history --json --all 2>/dev/null | jq -e 'length == 3' >/dev/null || fail "--json with damaged lines"
# A removal after the line cut short starts a line of its own.
dblist one/DBList ALPHA BRAVO ECHO
"$DBDEL" --remove ECHO --yes one || fail "a removal after a cut line"
"$DBDEL" --history one >.out 2>.err
[ "$(head -1 .out | cut -f3-)" = "$(printf '3\tECHO\tdone')" ] || fail "after a cut line: $(cat .out)"
[ "$(cat .err)" = "dbdel: the journal's line $((lines + 2)) is damaged and was skipped
dbdel: the journal's line 3 is damaged and was skipped" ] || fail "after a cut line: $(cat .err)"

# Nothing is written: not the journal, not the directories.
ls -lAR --time-style=full-iso one "tw"$'\t'"o" "$(dirname "$journal")" >.before
cp "$journal" .journal-before
"$DBDEL" --history one >/dev/null 2>&1
"$DBDEL" --history --all --json >/dev/null 2>&1
ls -lAR --time-style=full-iso one "tw"$'\t'"o" "$(dirname "$journal")" >.after
cmp -s .before .after || fail "--history changed files: $(diff .before .after)"
cmp -s "$journal" .journal-before || fail "--history changed the journal"

# A journal that cannot be read: exit 3, with the reason.
: >file
expect 3 "" "dbdel: cannot open the journal $work/file/journal: Not a directory" \
  env DBDEL_JOURNAL="$work/file/journal" "$DBDEL" --history --all
mkdir dir
expect 3 "" "dbdel: $work/dir is not a regular file" \
  env DBDEL_JOURNAL="$work/dir" "$DBDEL" --history one
expect 3 "" "dbdel: cannot read the journal: HOME is not set" \
  env -u DBDEL_JOURNAL -u XDG_STATE_HOME -u HOME "$DBDEL" --history one
# A DIR that cannot be used is what it is for every mode.
expect 1 "" "dbdel: cannot use directory 'none': No such file or directory" "$DBDEL" --history none
pass
