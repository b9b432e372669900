# Another program changes DBList while the question box is open; whatever
# the answer, what it wrote survives byte for byte:
#   an entry added (appended) survives Y, which removes only the chosen one;
#   a list put in DBList's place, and a list emptied to its header, make Y
#   write nothing and say so;
#   a header changed is not written over by N.
. "$(dirname "$0")/lib.sh"

changed_text="DBList was changed by another program."
nothing_text="Nothing was removed."

# run_case WHAT CHANGE ANSWER EXPECTED [message]: starts on a one-entry list,
# opens the question box on ALPHA, runs CHANGE in the list's directory,
# answers, and compares DBList with the file EXPECTED (none: DBList gone).
run_case() {
  local what=$1 change=$2 answer=$3 expected=$4 message=${5:-}
  tmux -L "$socket" kill-server 2>/dev/null
  rm -f "$work/.status" "$work/.stty"
  dblist "$work/DBList" ALPHA
  start_dbdel
  wait_for 8 8 "ALPHA"
  keys Enter
  wait_for 14 28 "Are you sure you want to?"
  (cd "$work" && eval "$change") || fail "$what: the change did not run"
  keys "$answer"
  if [ -n "$message" ]; then
    wait_for 13 21 "$changed_text"
    text_at 14 30 "$nothing_text" || fail "$what: no '$nothing_text'"
    [ ! -s "$work/.status" ] || fail "$what: the program ended without waiting for Esc"
    keys Escape
  fi
  [ "$(wait_end)" = 0 ] || fail "$what: exit status $(cat "$work/.status")"
  [ -z "$(screen | tr -d ' \n')" ] || fail "$what: the screen is not cleared at the end"
  cmp -s "$work/DBList" "$expected" ||
    fail "$what: DBList bytes: $(od -An -tx1 "$work/DBList" | tr -s ' \n' ' ')"
}

write_control
dblist "$work/.added" ALPHA BRAVO
dblist "$work/.added_after" --hex "$removed_record" BRAVO
run_case "an entry added" "tail -c 15 .added >>DBList" y "$work/.added_after"

dblist "$work/.other" CHARLIE DELTA
run_case "the list replaced" "cp .other .new && mv .new DBList" y "$work/.other" message

dblist "$work/.empty"
run_case "the list emptied" "truncate -s 15 DBList" y "$work/.empty" message

dblist "$work/.changed" --first-free 7 --free-count 3 ALPHA
run_case "the header changed" "dd if=.changed of=DBList bs=15 count=1 conv=notrunc status=none" n "$work/.changed"
pass
