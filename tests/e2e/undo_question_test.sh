# --undo's question on a terminal: anything but "y" or "yes" restores
# nothing (status 1), "yes" restores; without a terminal and without --yes
# nothing is asked and nothing restored (status 2).
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

dblist DBList ALPHA BRAVO CHARLIE
mark_header DBList
cp DBList .before
expect 0 "" "" "$DBDEL" --remove BRAVO --yes
cp DBList .removed
expect 2 "" "dbdel: not undoing without --yes when standard input is not a terminal" "$DBDEL" --undo
same_file DBList .removed "without a terminal"

# ask ARGUMENTS...: runs dbdel with them in a fresh pane on $work.
ask() {
  tmux -L "$socket" kill-server 2>/dev/null
  for i in $(seq 50); do
    tmux -L "$socket" has-session 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$work/.status" "$work/.stty"
  new_pane 80 25 \
    "sleep 0.3; cd '$work' && '$DBDEL' $*; echo \$? >.status; stty -a >.stty; sleep 600"
  tmux -L "$socket" set-option -g status off >/dev/null
}

ask --undo
wait_for 1 1 "Restore BRAVO (record 2) to ./DBList? [y/N]"
keys n Enter
[ "$(wait_end)" = 1 ] || fail "answered n: status $(cat "$work/.status")"
same_file DBList .removed "answered n"

ask --undo-record 2 "'$work'"
wait_for 1 1 "Restore BRAVO (record 2) to $work/DBList? [y/N]"
keys Enter
[ "$(wait_end)" = 1 ] || fail "answered nothing: status $(cat "$work/.status")"
same_file DBList .removed "answered nothing"

ask --undo --verbose
wait_for 1 1 "Restore BRAVO (record 2) to ./DBList? [y/N]"
keys yes Enter
[ "$(wait_end)" = 0 ] || fail "answered yes: status $(cat "$work/.status")"
wait_for 2 1 "restored BRAVO (record 2)"
same_file DBList .before "answered yes"
pass
