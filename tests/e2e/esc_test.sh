# Esc on the selection screen: the program ends at once with status 0,
# writes nothing, and leaves a blank screen with the cursor at the top-left.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA BRAVO
cp "$work/DBList" "$work/.before"
start_dbdel
wait_for 8 8 "ALPHA"
keys Escape
[ "$(wait_end)" = 0 ] || fail "exit status"
cmp -s "$work/DBList" "$work/.before" || fail "DBList changed"
[ ! -e "$work/REDAZAV.ERR" ] || fail "a report was written"
[ -z "$(screen | tr -d ' \n')" ] || fail "the screen is not blank"
[ "$(cursor)" = "1 1" ] || fail "cursor at $(cursor)"
pass
