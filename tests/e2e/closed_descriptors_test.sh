# Every mode run with standard input, output and error closed, alone and all
# three together: its exit status, DBList byte by byte and the files of the
# directory are what the same run gives with them on /dev/null, but for a
# mode that writes to a closed standard output, which fails as any write
# error does. A closed descriptor is the next one the kernel hands out, so
# without the program's guard DBList would get it and the messages would be
# written into it.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

fresh() {
  rm -f DBList REDAZAV.ERR
  dblist DBList ALPHA BRAVO CHARLIE
}

# outcome: the exit status, the directory's files and DBList's bytes.
outcome() {
  echo "status $1"
  ls -A | grep -v '^\.outcome' | grep -v '^\.err'
  [ -e DBList ] && od -An -tx1 DBList
}

# The modes that write to standard output: with it closed, the status of a
# write error (3 in the script mode, 1 for --help and --version) and its
# line on stderr; what they do to DBList stays the same.
declare -A closed_out=(
  ['--list']=3 ['--list --json']=3 ['--list --records']=3 ['--remove ALPHA --dry-run']=3
  ['--remove ALPHA --dry-run .']=3 ['--remove ALPHA -y -v']=3 ['--help']=1 ['--version']=1
)
bad_fd="dbdel: write error: Bad file descriptor"
closes=('<&-' '>&-' '2>&-' '<&- >&- 2>&-')
modes=('' '--list' '--list --json' '--list --records' '--remove ALPHA --dry-run' '--remove ALPHA --dry-run .'
  '--remove ALPHA --yes' '--remove ALPHA -y -v' '--remove-record 3 --yes' '--remove NOSUCH --yes' '--remove ALPHA'
  '--remove A --remove-record 9 -y' '--help' '--version' '--bogus')
for mode in "${modes[@]}"; do
  for close in "${closes[@]}"; do
    fresh
    eval "\"\$DBDEL\" $mode </dev/null >/dev/null 2>.err $close"
    status=$?
    out_closed=""
    case " $close " in *' >&- '*) out_closed=${closed_out[${mode:-screen}]:-} ;; esac
    if [ -n "$out_closed" ]; then
      [ "$status" = "$out_closed" ] || fail "dbdel $mode $close: status $status, not $out_closed"
      status=0
      said=$bad_fd
      [ "$mode" = '--remove ALPHA -y -v' ] && said="dbdel: removed ALPHA (record 1), but standard output failed: Bad file descriptor"
      case $close in
        *'2>&-'*) [ ! -s .err ] || fail "dbdel $mode $close: wrote $(cat .err)" ;;
        *) [ "$(cat .err)" = "$said" ] || fail "dbdel $mode $close: said '$(cat .err)'" ;;
      esac
    fi
    outcome "$status" >.outcome-closed
    fresh
    eval "\"\$DBDEL\" $mode </dev/null >/dev/null 2>/dev/null"
    status=$?
    [ -n "$out_closed" ] && status=0
    outcome "$status" >.outcome-null
    cmp -s .outcome-closed .outcome-null ||
      fail "dbdel $mode $close: $(diff .outcome-null .outcome-closed | tr '\n' ' ')"
  done
done
rm -f .err

# Where /dev/null cannot be opened for writing (here a read-only file put in
# its place, in a mount namespace of the test's own), a closed standard
# input (which the guard opens on /dev/null for writing) ends every mode at
# once with status 70, and nothing is touched.
if unshare -m true 2>/dev/null; then
  : >.null
  for mode in '' '--list' '--remove ALPHA --yes' '--remove ALPHA --dry-run'; do
    fresh
    status=$(unshare -m sh -c "mount --bind '$work/.null' /dev/null && mount -o remount,bind,ro /dev/null &&
      { '$DBDEL' $mode <&- >'$work/.out'; echo \$? >'$work/.guard'; }" 2>/dev/null; cat .guard)
    [ "$status" = 70 ] || fail "dbdel $mode <&- without /dev/null: status $status"
    dblist .expected ALPHA BRAVO CHARLIE
    cmp -s DBList .expected || fail "dbdel $mode <&- without /dev/null: DBList changed"
    [ ! -e REDAZAV.ERR ] || fail "dbdel $mode <&- without /dev/null: a report"
  done
  rm -f .null .guard .out
else
  echo "($test_name: no mount namespace here; /dev/null is not taken away)"
fi

# The screen's removal with standard error closed writes what it writes with
# it open.
write_control
fresh
new_pane 80 25 \
  "sleep 0.3; cd '$work' && '$DBDEL' 2>&-; echo \$? >.status; stty -a >.stty; sleep 600"
remove_second
[ "$(wait_end)" = 0 ] || fail "the screen's removal: exit status"
dblist .expected ALPHA --hex "$removed_record" CHARLIE
cmp -s DBList .expected || fail "the screen's removal: $(od -An -tx1 DBList | tr -s ' \n' ' ')"
pass
