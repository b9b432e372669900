# A complete removal: Down to the second of three names, Enter, "y". The
# second record is marked deleted on disk (its status becomes the header's
# FirstFree); every other byte of DBList stays as it was; the screen ends
# blank with the cursor at its top-left.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA BRAVO CHARLIE
start_dbdel
wait_for 8 26 "BRAVO"
keys Down
sleep 0.2
keys Enter
wait_for 14 28 "Are you sure you want to?"
text_at 15 38 "(Y/N)" || fail "no (Y/N)"
[ "$(cursor)" = "15 43" ] || fail "answer cursor at $(cursor)"
keys y
[ "$(wait_end)" = 0 ] || fail "exit status"

dblist "$work/expected" ALPHA --hex "$removed_record" CHARLIE
cmp -s "$work/DBList" "$work/expected" ||
  fail "DBList bytes: $(od -An -tx1 "$work/DBList" | tr -s ' \n' ' ')"
[ -z "$(screen | tr -d ' \n')" ] || fail "the screen is not blank"
[ "$(cursor)" = "1 1" ] || fail "cursor at $(cursor) after the final clear"
pass
