# On a 60 x 20 pane the page cannot be shown: the notice, on two lines, says
# the size the selection screen needs (80 x 24: its first row is blank) and
# that Ctrl+C quits; Ctrl+C ends the run with 130, the
# terminal comes back with the cursor under the notice, and DBList is
# untouched.
. "$(dirname "$0")/lib.sh"

pane_cols=60
pane_rows=20
write_control
dblist "$work/DBList" ALPHA
cp "$work/DBList" "$work/.before"
start_dbdel
wait_for 1 1 "Please make the terminal at least 80 x 24 (it is 60 x 20),"
text_at 2 1 "or press Ctrl+C to quit." || fail "second line of the notice"
keys C-c
[ "$(wait_end)" = 130 ] || fail "exit status $(cat "$work/.status")"
expect_terminal_back
cmp -s "$work/DBList" "$work/.before" || fail "DBList changed"
[ "$(cursor)" = "3 1" ] || fail "cursor at $(cursor), not under the notice"
[ -z "$(screen | sed 1,2d | tr -d ' \n')" ] || fail "more than the notice on the pane"
pass
