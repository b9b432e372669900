# The selection screen: its texts at their rows and columns, in the colours
# of CONTROL (white on blue; the current name blinking black on grey).
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" CUSTOMERS INVOICES STOCK SUPPLIERS PAYROLL LEDGER
start_dbdel
wait_for 2 29 "Delete Database Utility"
text_at 8 8 "CUSTOMERS" || fail "first name"
text_at 8 26 "INVOICES" || fail "second name"
text_at 8 44 "STOCK" || fail "third name"
text_at 8 62 "SUPPLIERS" || fail "fourth name"
text_at 10 8 "PAYROLL" || fail "fifth name"
text_at 10 26 "LEDGER" || fail "sixth name"
text_at 22 14 "Move to the desired database with the arrow keys and" || fail "prompt line"
text_at 23 34 "press <Enter>" || fail "second prompt line"
text_at 25 34 "<Esc> to exit" || fail "status line"
[ "$(cursor)" = "8 8" ] || fail "cursor at $(cursor), not on the first name"

esc=$(printf '\033')
coloured=$(screen -e)
title=$(echo "$coloured" | sed -n 2p)
[ "$title" = "${esc}[44m                            ${esc}[97mDelete Database Utility" ] ||
  fail "title row: $(echo "$title" | cat -v)"
names=$(echo "$coloured" | sed -n 8p)
expected="${esc}[39m       ${esc}[5m${esc}[30m${esc}[47mCUSTOMERS${esc}[0m${esc}[39m${esc}[44m         ${esc}[97mINVOICES"
[ "${names:0:${#expected}}" = "$expected" ] || fail "names row: $(echo "$names" | cat -v)"

keys Down
wait_for 8 26 "INVOICES"
for i in $(seq 20); do [ "$(cursor)" = "8 26" ] && break; sleep 0.1; done
[ "$(cursor)" = "8 26" ] || fail "Down left the cursor at $(cursor)"
names=$(screen -e | sed -n 8p)
expected="${esc}[39m       ${esc}[97mCUSTOMERS${esc}[39m         ${esc}[5m${esc}[30m${esc}[47mINVOICES"
[ "${names:0:${#expected}}" = "$expected" ] || fail "after Down: $(echo "$names" | cat -v)"
keys Escape
[ "$(wait_end)" = 0 ] || fail "exit status"
pass
