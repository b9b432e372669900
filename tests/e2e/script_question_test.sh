# The removal's question on a terminal: "y" or "yes" goes on, anything else
# removes nothing (status 1); and a removal by the script and one by the
# screen of the same entry leave identical files.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA BRAVO CHARLIE
cp "$work/DBList" "$work/.before"

# stop_pane: ends the pane's server, and waits until it is gone.
stop_pane() {
  local i
  tmux -L "$socket" kill-server 2>/dev/null
  for i in $(seq 50); do
    tmux -L "$socket" has-session 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.2
}

# ask ARGUMENTS...: runs dbdel with them in a fresh pane on $work.
ask() {
  stop_pane
  rm -f "$work/.status" "$work/.stty"
  new_pane 80 25 \
    "sleep 0.3; cd '$work' && '$DBDEL' $*; echo \$? >.status; stty -a >.stty; sleep 600"
  tmux -L "$socket" set-option -g status off >/dev/null
}

ask --remove BRAVO
wait_for 1 1 "Remove BRAVO (record 2) from ./DBList? [y/N]"
keys n Enter
[ "$(wait_end)" = 1 ] || fail "answered n: status $(cat "$work/.status")"
cmp -s "$work/DBList" "$work/.before" || fail "answered n: DBList changed"

ask --remove-record 2 .
wait_for 1 1 "Remove BRAVO (record 2) from ./DBList? [y/N]"
keys Enter
[ "$(wait_end)" = 1 ] || fail "answered nothing: status"
cmp -s "$work/DBList" "$work/.before" || fail "answered nothing: DBList changed"

ask --remove BRAVO "'$work'"
wait_for 1 1 "Remove BRAVO (record 2) from $work/DBList? [y/N]"
keys YeS Enter
[ "$(wait_end)" = 0 ] || fail "answered YeS: status $(cat "$work/.status")"
cp "$work/DBList" "$work/.by-script"

# The same removal on the screen, on a copy of the same list.
cp "$work/.before" "$work/DBList"
stop_pane
rm -f "$work/.status" "$work/.stty"
start_dbdel
remove_second
[ "$(wait_end)" = 0 ] || fail "the screen's removal: status"
cmp -s "$work/DBList" "$work/.by-script" || fail "the script and the screen wrote different bytes"
pass
