# SIGHUP and SIGINT (Ctrl+C from the terminal), at the selection screen and
# at the confirmation box: the program ends with 128 + the signal, the
# terminal comes back, DBList is untouched, and the cursor waits at the start
# of a fresh line under the screen (the page fills the pane, so it scrolled
# up by one row).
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
  [ "$(cursor)" = "25 1" ] || fail "$1 at $2: cursor at $(cursor)"
  [ -z "$(row 25 | tr -d ' ')" ] || fail "$1 at $2: the last row is not blank: $(row 25)"
  text_at 7 8 "ALPHA" || fail "$1 at $2: the page did not move up a row"
  if [ "$2" = confirmation ]; then
    text_at 13 28 "Are you sure you want to?" || fail "$1 at $2: the box did not move up a row"
  fi
}

write_control
dblist "$work/.before" ALPHA BRAVO
for sig in HUP INT; do
  for place in selection confirmation; do run_case "$sig" "$place"; done
done
pass
