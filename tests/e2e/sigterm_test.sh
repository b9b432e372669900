# SIGTERM at the selection screen: the program ends with 128 + 15 and gives
# the terminal back (line editing and echo on again); DBList is untouched.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA
cp "$work/DBList" "$work/.before"
start_dbdel
wait_for 8 8 "ALPHA"
kill -TERM "$(dbdel_pid)" || fail "no program to signal"
[ "$(wait_end)" = 143 ] || fail "exit status $(cat "$work/.status")"
expect_terminal_back
cmp -s "$work/DBList" "$work/.before" || fail "DBList changed"
pass
