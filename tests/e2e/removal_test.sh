# A complete removal: Down to the second of three names, Enter, "y". The
# second record is marked deleted on disk (its status becomes the header's
# FirstFree); every other byte of DBList stays as it was; the screen ends
# blank with the cursor at its top-left.
. "$(dirname "$0")/lib.sh"

write_control
{ dblist_header; db_entry ALPHA; db_entry BRAVO; db_entry CHARLIE; } >"$work/DBList"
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

{ dblist_header; db_entry ALPHA; bytes ff ff ff ff 00 00 00 00 00 00 00 00 0f 00 00; db_entry CHARLIE; } >"$work/expected"
cmp -s "$work/DBList" "$work/expected" ||
  fail "DBList bytes: $(od -An -tx1 "$work/DBList" | tr -s ' \n' ' ')"
[ -z "$(screen | tr -d ' \n')" ] || fail "the screen is not blank"
[ "$(cursor)" = "1 1" ] || fail "cursor at $(cursor) after the final clear"
pass
