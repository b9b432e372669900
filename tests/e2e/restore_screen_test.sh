# -r runs on the terminal's alternate screen: at the end the pane shows its
# earlier text again, with the cursor where it was, and nothing of the page.
# A fatal report's box goes with that screen, so its error line follows on
# stderr once the terminal is back.
. "$(dirname "$0")/lib.sh"

pane_before="echo earlier text; echo second line"
dbdel_args=-r
write_control
dblist "$work/DBList" ALPHA BRAVO
cp "$work/DBList" "$work/.before"
start_dbdel
wait_for 2 29 "Delete Database Utility"
text_at 8 8 ALPHA || fail "the page is not shown"
keys Escape
[ "$(wait_end)" = 0 ] || fail "exit status $(cat "$work/.status")"
text_at 1 1 "earlier text" || fail "row 1 not given back: '$(row 1)'"
text_at 2 1 "second line" || fail "row 2 not given back: '$(row 2)'"
[ -z "$(screen | sed 1,2d | tr -d ' \n')" ] || fail "more than the earlier text on the pane"
[ "$(cursor)" = "3 1" ] || fail "cursor at $(cursor), not where it was"
cmp -s "$work/DBList" "$work/.before" || fail "DBList changed"
expect_terminal_back
tmux -L "$socket" kill-server 2>/dev/null
rm -f "$work/.status" "$work/.stty"

dblist "$work/DBList" --record-size 16 ALPHA
start_dbdel
wait_for 18 30 "Zazer Eruzav Error"
keys Enter
[ "$(wait_end)" = 0 ] || fail "fatal report: exit status $(cat "$work/.status")"
text_at 1 1 "earlier text" || fail "fatal report: row 1 not given back"
[ "$(screen -J | sed -n 3p)" = "dbdel: DBList, record 0: the header's record size is not 15 (1003)" ] ||
  fail "fatal report: no error line under the earlier text: '$(screen -J | sed -n 3p)'"
screen | grep -q "Zazer" && fail "fatal report: the box stayed"
grep -q "^Error 1003: " "$work/REDAZAV.ERR" || fail "fatal report: no report file"
pass
