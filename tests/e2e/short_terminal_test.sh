# On an 80 x 24 pane the page is shown without its blank first row: the
# selection screen's title on the pane's top row and its status line on the
# last; Enter and "y" remove the first name as on a full page, DBList changes
# in that record only, and the final clear leaves a blank pane with the
# cursor at its top-left.
. "$(dirname "$0")/lib.sh"

pane_rows=24
write_control
dblist "$work/DBList" ALPHA BRAVO CHARLIE
start_dbdel
wait_for 1 29 "Delete Database Utility"
text_at 7 8 "ALPHA" || fail "names row"
text_at 7 26 "BRAVO" || fail "second name"
text_at 21 14 "Move to the desired database with the arrow keys and" || fail "prompt line"
text_at 24 34 "<Esc> to exit" || fail "status line"
[ "$(cursor)" = "7 8" ] || fail "cursor at $(cursor), not on the first name"
keys Enter
wait_for 13 28 "Are you sure you want to?"
text_at 14 38 "(Y/N)" || fail "no (Y/N)"
[ "$(cursor)" = "14 43" ] || fail "answer cursor at $(cursor)"
keys y
[ "$(wait_end)" = 0 ] || fail "exit status"

dblist "$work/expected" --hex "$removed_record" BRAVO CHARLIE
cmp -s "$work/DBList" "$work/expected" ||
  fail "DBList bytes: $(od -An -tx1 "$work/DBList" | tr -s ' \n' ' ')"
[ -z "$(screen | tr -d ' \n')" ] || fail "the pane is not blank"
[ "$(cursor)" = "1 1" ] || fail "cursor at $(cursor) after the final clear"
expect_terminal_back
pass
