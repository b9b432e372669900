# The terminal's erase key is Backspace: End, then Backspace, blanks the last
# letter of the current name.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA BRAVO
start_dbdel
wait_for 8 8 "ALPHA"
keys End
sleep 0.2
keys BSpace
wait_for 8 8 "ALPH "
[ "$(cursor)" = "8 12" ] || fail "cursor at $(cursor)"
keys Escape
[ "$(wait_end)" = 0 ] || fail "exit status"
pass
