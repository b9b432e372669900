# With -r, once the screen from before is back after a removal, one line on
# stderr says what was removed from which list and the command that takes
# it back (which does), the journal's warning after it when the removal
# could not be recorded; with --no-journal, no command. Without -r nothing
# is written under the page.
. "$(dirname "$0")/lib.sh"

pane_before="echo earlier text"
write_control
mkdir "$work/site" "$work/-old"
cp "$work/CONTROL" "$work/site/CONTROL"
cp "$work/CONTROL" "$work/-old/CONTROL"

# remove_first ARGS...: a run with those arguments that removes the first
# name; the pane's rows after it, blank lines dropped, in .rows.
remove_first() {
  dbdel_args="$*"
  start_dbdel "${env_args[@]}"
  wait_for 2 29 "Delete Database Utility"
  keys Enter
  wait_for 14 28 "Are you sure you want to?"
  keys y
  [ "$(wait_end)" = 0 ] || fail "$*: exit status $(cat "$work/.status")"
  screen -J | sed '/^[[:space:]]*$/d' >"$work/.rows"
  tmux -L "$socket" kill-server 2>/dev/null
  rm -f "$work/.status" "$work/.stty"
}
rows() { cat "$work/.rows"; }
env_args=()

dblist "$work/site/DBList" ALPHA BRAVO
cp "$work/site/DBList" "$work/.before"
remove_first -r site
[ "$(rows)" = "earlier text
removed ALPHA (record 1) from site/DBList; 'dbdel --undo site' takes it back" ] || fail "with DIR: $(rows)"
(cd "$work" && "$DBDEL" --undo --yes site) || fail "the command given did not take it back"
cmp -s "$work/site/DBList" "$work/.before" || fail "--undo site did not restore DBList"

# A DIR that begins with a dash: the command ends the options first. One
# with the shell's own characters: the command quotes it, and works as
# given.
dblist "$work/-old/DBList" ALPHA BRAVO
remove_first -r -- -old
[ "$(rows | sed -n 2p)" = "removed ALPHA (record 1) from -old/DBList; 'dbdel --undo -- -old' takes it back" ] ||
  fail "with -old: $(rows)"
odd='my "$site"'
mkdir "$work/$odd"
cp "$work/CONTROL" "$work/$odd/CONTROL"
dblist "$work/$odd/DBList" ALPHA BRAVO
cp "$work/$odd/DBList" "$work/.before"
remove_first -r "'$odd'"
given=$(rows | sed -n "2s/^removed ALPHA (record 1) from my \"\$site\"\/DBList; '\(.*\)' takes it back$/\1/p")
[ "$given" = 'dbdel --undo "my \"\$site\""' ] || fail "with $odd: $(rows)"
(cd "$work" && PATH="$(dirname "$DBDEL"):$PATH" eval "$given --yes") || fail "the quoted command did not run"
cmp -s "$work/$odd/DBList" "$work/.before" || fail "the quoted command did not restore DBList"

# Without DIR; the journal cannot be written: its warning comes after.
dblist "$work/DBList" ALPHA BRAVO
env_args=(DBDEL_JOURNAL="$work/DBList/journal")
remove_first -r
[ "$(rows | sed -n 2p)" = "removed ALPHA (record 1) from DBList" ] || fail "unrecorded: $(rows)"
rows | sed -n 3p | grep -q "^dbdel: the removal could not be recorded, so it cannot be undone: " ||
  fail "unrecorded: no warning after the line: $(rows)"
env_args=()

dblist "$work/DBList" ALPHA BRAVO
remove_first -r --no-journal
[ "$(rows)" = "earlier text
removed ALPHA (record 1) from DBList" ] || fail "--no-journal: $(rows)"

# Without -r the page stays as the run leaves it: nothing is written.
dblist "$work/DBList" ALPHA BRAVO
remove_first site
rows | grep -q removed && fail "without -r: $(rows)"
pass
