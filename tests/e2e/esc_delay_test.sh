# ESCDELAY sets how long a lone Esc waits for the rest of a key: with 200 ms,
# Esc and then "[B" 60 ms later is one Down key (the cursor moves to the
# second name and the run goes on); with the default 25 ms the same keys are
# Esc, which ends the run. DBList is untouched either way.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA BRAVO CHARLIE
cp "$work/DBList" "$work/.before"

start_dbdel ESCDELAY=200
wait_for 2 29 "Delete Database Utility"
[ "$(cursor)" = "8 8" ] || fail "cursor at $(cursor), not on the first name"
keys Escape
sleep 0.06
keys -l '[B'
sleep 0.5
[ "$(cursor)" = "8 26" ] || fail "ESCDELAY=200: cursor at $(cursor), not on the second name"
[ -s "$work/.status" ] && fail "ESCDELAY=200: the run ended on the split key"
keys Escape
[ "$(wait_end)" = 0 ] || fail "ESCDELAY=200: exit status $(cat "$work/.status")"
cmp -s "$work/DBList" "$work/.before" || fail "ESCDELAY=200: DBList changed"
tmux -L "$socket" kill-server 2>/dev/null
rm -f "$work/.status" "$work/.stty"

start_dbdel
wait_for 2 29 "Delete Database Utility"
keys Escape
sleep 0.06
keys -l '[B'
[ "$(wait_end)" = 0 ] || fail "default delay: exit status $(cat "$work/.status")"
cmp -s "$work/DBList" "$work/.before" || fail "default delay: DBList changed"
pass
