# SIGHUP and SIGINT (Ctrl+C from the terminal), at the selection screen and
# at the confirmation box: the program ends with 128 + the signal, the
# terminal comes back, DBList is untouched.
. "$(dirname "$0")/lib.sh"

run_case() {  # signal (HUP or INT), place (selection or confirmation)
  tmux -L "$socket" kill-server 2>/dev/null
  rm -f "$work/.status" "$work/.stty"
  cp "$work/.before" "$work/DBList"
  start_dbdel
  wait_for 8 8 "ALPHA"
  if [ "$2" = confirmation ]; then
    keys Enter
    wait_for 14 28 "Are you sure you want to?"
  fi
  if [ "$1" = INT ]; then keys C-c; else kill -HUP "$(dbdel_pid)" || fail "no program to signal"; fi
  local expected=$((128 + $(kill -l "$1")))
  [ "$(wait_end)" = "$expected" ] || fail "$1 at $2: exit status $(cat "$work/.status")"
  expect_terminal_back
  cmp -s "$work/DBList" "$work/.before" || fail "$1 at $2: DBList changed"
}

write_control
{ dblist_header; db_entry ALPHA; db_entry BRAVO; } >"$work/.before"
for sig in HUP INT; do
  for place in selection confirmation; do run_case "$sig" "$place"; done
done
pass
