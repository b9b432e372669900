# Alt+Enter, Alt+Backspace and Alt+. (ESC then the key's byte, sent together)
# at the selection screen are Alt keys, not an Esc that leaves the program;
# a lone Esc afterwards still leaves it.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA BRAVO
cp "$work/DBList" "$work/.before"
start_dbdel
wait_for 8 8 "ALPHA"
for key in "1b 0d" "1b 7f" "1b 2e"; do
  tmux -L "$socket" send-keys -H $key
  sleep 0.3
  [ ! -s "$work/.status" ] || fail "ESC $key ended the program: status $(cat "$work/.status")"
  text_at 14 28 "Are you sure you want to?" && fail "ESC $key opened the confirmation box"
  text_at 8 8 "ALPHA" || fail "ESC $key: the selection screen is gone"
done
keys Escape
[ "$(wait_end)" = 0 ] || fail "exit status $(cat "$work/.status")"
cmp -s "$work/DBList" "$work/.before" || fail "DBList changed"
pass
