# A name full of control bytes and bytes of 80h and above shows as code page
# 437 glyphs, sends no command to the terminal, and leaves the rest of the
# screen intact.
. "$(dirname "$0")/lib.sh"

write_control
# The second name: A ESC BEL CR 9Bh é ░ DEL LF Z.
dblist "$work/DBList" CUSTOMERS $'A\e\a\r\x9b\x82\xb0\x7f\nZ' STOCK
start_dbdel
wait_for 8 8 "CUSTOMERS"
check_screen() {
  text_at 2 29 "Delete Database Utility" || fail "$1: title"
  text_at 8 8 "CUSTOMERS" || fail "$1: first name"
  text_at 8 26 "A←•♪¢é░⌂◙Z" || fail "$1: the name's glyphs: $(row 8)"
  text_at 8 44 "STOCK" || fail "$1: third name"
  text_at 22 14 "Move to the desired database with the arrow keys and" || fail "$1: prompt"
  text_at 25 34 "<Esc> to exit" || fail "$1: status line"
  [ "$(screen | wc -l)" -eq 25 ] || fail "$1: rows"
}
check_screen "at start"
keys Down
for i in $(seq 20); do [ "$(cursor)" = "8 26" ] && break; sleep 0.1; done
check_screen "with the name current"
keys Escape
[ "$(wait_end)" = 0 ] || fail "exit status"
pass
