# Every mode run with standard input, output and error closed, alone and all
# three together: its exit status, DBList byte by byte and the files of the
# directory are what the same run gives with them on /dev/null. A closed
# descriptor is the next one the kernel hands out, so without the program's
# guard DBList would get it and the messages would be written into it.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

fresh() {
  rm -f DBList REDAZAV.ERR
  dblist DBList ALPHA BRAVO CHARLIE
}

# outcome: the exit status, the directory's files and DBList's bytes.
outcome() {
  echo "status $1"
  ls -A | grep -v '^\.outcome'
  [ -e DBList ] && od -An -tx1 DBList
}

closes=('<&-' '>&-' '2>&-' '<&- >&- 2>&-')
modes=('' '--list' '--list --json' '--list --records' '--remove ALPHA --dry-run' '--remove ALPHA --dry-run .'
  '--remove ALPHA --yes' '--remove ALPHA -y -v' '--remove-record 3 --yes' '--remove NOSUCH --yes' '--remove ALPHA'
  '--remove A --remove-record 9 -y' '--help' '--version' '--bogus')
for mode in "${modes[@]}"; do
  for close in "${closes[@]}"; do
    fresh
    eval "\"\$DBDEL\" $mode </dev/null >/dev/null 2>/dev/null $close"
    outcome $? >.outcome-closed
    fresh
    eval "\"\$DBDEL\" $mode </dev/null >/dev/null 2>/dev/null"
    outcome $? >.outcome-null
    cmp -s .outcome-closed .outcome-null ||
      fail "dbdel $mode $close: $(diff .outcome-null .outcome-closed | tr '\n' ' ')"
  done
done

# Where /dev/null cannot be opened for writing (here a read-only file put in
# its place, in a mount namespace of the test's own), a closed output or
# error ends every mode at once with status 70, and nothing is touched.
if unshare -m true 2>/dev/null; then
  : >.null
  for mode in '' '--list' '--remove ALPHA --yes' '--remove ALPHA --dry-run'; do
    for close in '>&-' '2>&-'; do
      fresh
      status=$(unshare -m sh -c "mount --bind '$work/.null' /dev/null && mount -o remount,bind,ro /dev/null &&
        { '$DBDEL' $mode </dev/null $close; echo \$? >'$work/.guard'; }" 2>/dev/null; cat .guard)
      [ "$status" = 70 ] || fail "dbdel $mode $close without /dev/null: status $status"
      dblist .expected ALPHA BRAVO CHARLIE
      cmp -s DBList .expected || fail "dbdel $mode $close without /dev/null: DBList changed"
      [ ! -e REDAZAV.ERR ] || fail "dbdel $mode $close without /dev/null: a report"
    done
  done
  rm -f .null .guard
else
  echo "($test_name: no mount namespace here; /dev/null is not taken away)"
fi

# The screen's removal with standard error closed writes what it writes with
# it open.
write_control
fresh
tmux -L "$socket" -f /dev/null -u new-session -d -x 80 -y 25 \
  "sleep 0.3; cd '$work' && '$DBDEL' 2>&-; echo \$? >.status; stty -a >.stty; sleep 600" || fail "tmux did not start"
remove_second
[ "$(wait_end)" = 0 ] || fail "the screen's removal: exit status"
dblist .expected ALPHA --hex "$removed_record" CHARLIE
cmp -s DBList .expected || fail "the screen's removal: $(od -An -tx1 DBList | tr -s ' \n' ' ')"
pass
