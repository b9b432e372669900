# The keys of the current name as the man page's KEYS tells them, each step
# read on the screen: typed text overwrites from the cursor, Left, Right,
# Home and End move it, Ctrl+Backspace keeps what was typed, and Delete,
# Tab and Ctrl+U show the name again as loaded; Enter still takes the
# loaded name.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA BRAVO
start_dbdel
wait_for 8 8 "ALPHA"
# step KEYS... -- TEXT: the keys, then the name reads TEXT.
step() {
  local k=()
  while [ "$1" != -- ]; do k+=("$1"); shift; done
  keys "${k[@]}"
  wait_for 8 8 "$2" || fail "after ${k[*]}: '$(row 8 | cut -c8-12)', not '$2'"
}
step X Y -- "XYPHA"
step C-u -- "ALPHA"
step X Y DC -- "ALPHA"
step X Y Tab -- "ALPHA"
step End Left Left Q -- "ALPQA"
step Home Right Z -- "AZPQA"
step C-h W -- "WZPQA"
keys Enter
wait_for 14 28 "Are you sure you want to?"
keys y
[ "$(wait_end)" = 0 ] || fail "exit status $(cat "$work/.status")"
"$DBDEL" --list "$work" >"$work/.names" || fail "--list"
[ "$(cat "$work/.names")" = "BRAVO" ] || fail "Enter did not take the loaded name: $(cat "$work/.names")"
pass
