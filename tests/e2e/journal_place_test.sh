# Where the journal is, on the real program: DBDEL_JOURNAL (a relative one
# taken from the directory the program was started in, not DIR), else
# XDG_STATE_HOME/dbdel/journal where that is absolute, else
# HOME/.local/state/dbdel/journal; the directories made 0700, the file 0600.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
mkdir data start home
umask 022

# removal ENV...: BRAVO removed from data/ by a run started in start/.
removal() {
  dblist data/DBList ALPHA BRAVO CHARLIE
  (cd start && env -u DBDEL_JOURNAL -u XDG_STATE_HOME -u HOME "$@" "$DBDEL" --remove BRAVO --yes ../data) ||
    fail "removal with $*"
}
# expect_journal PATH: the removal's two lines are in PATH, and nowhere else.
expect_journal() {
  [ "$(wc -l <"$1" 2>/dev/null)" = 2 ] || fail "no journal at $1: $(find . -name journal)"
  grep -q '"event": "removal"' "$1" || fail "$1: $(cat "$1")"
  [ "$(find . -name journal | wc -l)" = 1 ] || fail "journals: $(find . -name journal)"
  rm -rf "$1"
}
modes() { stat -c %a "$@" | tr '\n' ' '; }

removal HOME="$work/home"
[ "$(modes home/.local home/.local/state home/.local/state/dbdel home/.local/state/dbdel/journal)" = \
  "700 700 700 600 " ] || fail "modes: $(modes home/.local home/.local/state home/.local/state/dbdel)"
expect_journal home/.local/state/dbdel/journal
removal HOME="$work/home" XDG_STATE_HOME="$work/xdg"
[ "$(modes xdg xdg/dbdel xdg/dbdel/journal)" = "700 700 600 " ] || fail "XDG modes: $(modes xdg xdg/dbdel)"
expect_journal xdg/dbdel/journal
removal HOME="$work/home" XDG_STATE_HOME=relative
expect_journal home/.local/state/dbdel/journal
removal HOME="$work/home" XDG_STATE_HOME="$work/xdg" DBDEL_JOURNAL=mine/journal
expect_journal start/mine/journal
removal HOME="$work/home" DBDEL_JOURNAL="$work/abs/journal" XDG_STATE_HOME=""
expect_journal abs/journal
pass
