# A DBList whose header states the wrong record size: the fatal report's box
# is shown, stays on the screen after the key that ends the program, and the
# cursor is left at the start of the cleared row 24.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" --record-size 16 ALPHA
start_dbdel
wait_for 18 30 "Zazer Eruzav Error"
text_at 18 5 "╔══════════════════════" || fail "top frame"
text_at 20 8 "1003: Run REZorev without the /E- option for debugging info." || fail "error line"
text_at 22 21 "See REDAZAV.ERR for more information" || fail "footer"
keys Enter
[ "$(wait_end)" = 0 ] || fail "exit status"
text_at 18 30 "Zazer Eruzav Error" || fail "the box did not stay"
text_at 23 5 "╚══" || fail "bottom frame"
[ -z "$(row 24 | tr -d ' ')" ] || fail "row 24 not cleared"
[ "$(cursor)" = "24 1" ] || fail "cursor at $(cursor)"
grep -q "^Error 1003: " "$work/REDAZAV.ERR" || fail "no report file"
pass
