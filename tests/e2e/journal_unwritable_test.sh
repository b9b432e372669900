# A journal that cannot be written (a path through a regular file: root
# is not stopped by permission bits): the screen removes as its screens say
# and, once the terminal is back, says the removal cannot be undone, its
# status unchanged; the script mode removes nothing and exits 3. --no-journal
# removes without a record in both modes, and --dry-run neither writes nor
# looks at the journal.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
: >file
unwritable="$work/file/journal"
reason="cannot open the journal $unwritable: Not a directory"
write_control

# in_pane ARGS: the program in a fresh pane in $work with ARGS, its bytes
# kept in .output, its status in .status.
in_pane() {
  rm -f .status .stty .output
  new_pane 80 25 \
    "trap : INT; sleep 0.3; cd '$work' && env $1 '$DBDEL' $2; echo \$? >.status; stty -a >.stty; sleep 600"
  tmux -L "$socket" set-option -g status off >/dev/null
  tmux -L "$socket" pipe-pane -O "cat >'$work/.output'"
}
# remove_on_screen ENV ARGS: BRAVO removed by the screen; its exit status.
remove_on_screen() {
  in_pane "$1" "$2"
  remove_second
  wait_end
}
dblist .expected ALPHA --hex "$removed_record" CHARLIE

# The screen: the removal is made, and the warning follows the terminal's
# hand-back: it is the last the pane got, on the cleared screen's first row.
dblist DBList ALPHA BRAVO CHARLIE
[ "$(remove_on_screen "DBDEL_JOURNAL='$unwritable'" "")" = 0 ] || fail "the screen's exit status"
cmp -s DBList .expected || fail "the screen did not remove: $(od -An -tx1 DBList)"
warning="dbdel: the removal could not be recorded, so it cannot be undone: $reason"
sleep 0.2
[ "$(screen -J | head -1)" = "$warning" ] || fail "row 1: '$(row 1)'"
[ -z "$(screen -J | sed 1d | tr -d ' \n')" ] || fail "more on the screen: $(screen)"
tail -c $((${#warning} + 2)) .output | tr -d '\r' | grep -qx "$warning" || fail "the warning is not the last output"
tmux -L "$socket" kill-server 2>/dev/null

# The screen with --no-journal: the removal, and no word of the journal.
dblist DBList ALPHA BRAVO CHARLIE
[ "$(remove_on_screen "DBDEL_JOURNAL='$unwritable'" --no-journal)" = 0 ] || fail "--no-journal: exit status"
cmp -s DBList .expected || fail "--no-journal on the screen did not remove"
sleep 0.2
[ -z "$(screen | tr -d ' \n')" ] || fail "--no-journal on the screen: $(screen)"
tmux -L "$socket" kill-server 2>/dev/null

# The script mode: nothing removed, exit 3.
dblist DBList ALPHA BRAVO CHARLIE
cp DBList .before
DBDEL_JOURNAL=$unwritable "$DBDEL" --remove BRAVO --yes >.out 2>.err
[ $? = 3 ] || fail "--remove with an unwritable journal: status, $(cat .err)"
[ "$(cat .err)" = "dbdel: cannot record the removal for --undo: $reason; nothing was removed" ] ||
  fail "--remove: stderr $(cat .err)"
cmp -s DBList .before || fail "--remove removed unrecorded"
[ ! -e REDAZAV.ERR ] || fail "a report file for the journal"
env -u DBDEL_JOURNAL -u XDG_STATE_HOME -u HOME "$DBDEL" --remove BRAVO --yes 2>.err
[ $? = 3 ] || fail "--remove without HOME: status"
[ "$(cat .err)" = "dbdel: cannot record the removal for --undo: HOME is not set; nothing was removed" ] ||
  fail "--remove without HOME: $(cat .err)"
cmp -s DBList .before || fail "--remove without HOME removed"

# --dry-run looks at no journal, writable or not.
for place in "$unwritable" "$work/fresh/journal"; do
  DBDEL_JOURNAL=$place "$DBDEL" --remove BRAVO --dry-run >.out 2>.err || fail "--dry-run: $(cat .err)"
  [ "$(cat .out)" = "would remove BRAVO (record 2)" ] && [ ! -s .err ] || fail "--dry-run: $(cat .out) $(cat .err)"
done
[ ! -e fresh ] || fail "--dry-run made the journal's directory"

# The script mode with --no-journal: removed, nothing recorded.
DBDEL_JOURNAL=$unwritable "$DBDEL" --remove BRAVO --yes --no-journal 2>.err || fail "--no-journal: $(cat .err)"
cmp -s DBList .expected || fail "--no-journal did not remove"
[ ! -s .err ] || fail "--no-journal: $(cat .err)"
dblist DBList ALPHA BRAVO CHARLIE
"$DBDEL" --remove BRAVO --yes --no-journal || fail "--no-journal with a writable journal"
[ ! -e "$DBDEL_JOURNAL" ] || fail "--no-journal wrote the journal: $(cat "$DBDEL_JOURNAL")"
pass
