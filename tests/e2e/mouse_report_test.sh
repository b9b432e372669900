# A mouse report (ESC [ M, then button, column and row bytes) is no key: at
# the selection screen it does not open the confirmation box, at the box its
# "Y" does not answer it, and DBList stays as it was.
. "$(dirname "$0")/lib.sh"

# mouse_report: a button press at column 57, row 8 ("Y(" as its bytes).
mouse_report() { tmux -L "$socket" send-keys -H 1b 5b 4d 20 59 28; }

write_control
dblist "$work/DBList" ALPHA BRAVO
cp "$work/DBList" "$work/.before"
start_dbdel
wait_for 8 8 "ALPHA"
mouse_report
sleep 0.5
text_at 14 28 "Are you sure you want to?" && fail "a mouse report at the selection screen acted as Enter"
text_at 8 8 "ALPHA    " || fail "the first name changed"
[ "$(cursor)" = "8 8" ] || fail "cursor at $(cursor) after the mouse report"
[ ! -s "$work/.status" ] || fail "the program ended: status $(cat "$work/.status")"

keys Enter
wait_for 14 28 "Are you sure you want to?"
mouse_report
sleep 0.5
[ ! -s "$work/.status" ] || fail "the box was answered by a mouse report: status $(cat "$work/.status")"
text_at 14 28 "Are you sure you want to?" || fail "the box went away"
keys n
[ "$(wait_end)" = 0 ] || fail "exit status $(cat "$work/.status")"
cmp -s "$work/DBList" "$work/.before" || fail "DBList changed"
pass
