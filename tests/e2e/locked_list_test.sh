# Two copies on one DBList: while the first holds it (here at its selection
# screen), the second is told at once that the list cannot be opened and
# offered the retry; once the first has ended, "y" gets it the list. Nothing
# is written by either.
. "$(dirname "$0")/lib.sh"

# The second copy runs on a server of its own; `second CMD...` runs a
# helper of lib.sh on it.
second_socket="$socket-second"
second() {
  local socket=$second_socket
  "$@"
}
trap 'tmux -L "$second_socket" kill-server 2>/dev/null; cleanup' EXIT

write_control
dblist "$work/DBList" ALPHA BRAVO
cp "$work/DBList" "$work/.before"
start_dbdel
wait_for 8 8 "ALPHA"
second start_dbdel
second wait_for 13 19 "The list of file names could not be opened."
second text_at 14 28 "Do you wish to try again?" || second fail "no question in the retry prompt"

keys Escape
[ "$(wait_end)" = 0 ] || fail "the first copy's exit status"
rm -f "$work/.status" "$work/.stty"
second keys y
second wait_for 8 8 "ALPHA"
second wait_for 8 26 "BRAVO"
second keys Escape
[ "$(second wait_end)" = 0 ] || second fail "the second copy's exit status"
cmp -s "$work/DBList" "$work/.before" || fail "DBList changed: $(od -An -tx1 "$work/DBList" | tr -s ' \n' ' ')"
pass
