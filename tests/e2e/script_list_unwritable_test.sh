# --list of a DBList that the user may read but not write: another owner's
# 0644 file, listed as the user nobody, and a list on a read-only mount. A
# listing only reads, so both are listed; a removal of the other owner's
# list is refused, with nothing written.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

id nobody >/dev/null 2>&1 || fail "no user nobody to run as"
as_nobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }

chmod 755 "$work"
dblist DBList ALPHA BRAVO
chmod 644 DBList
cp DBList .before
out=$(as_nobody "$DBDEL" --list "$work" 2>.err)
[ $? = 0 ] || fail "another owner's list: status, $(cat .err)"
[ "$out" = "$(printf 'ALPHA\nBRAVO')" ] || fail "another owner's list: '$out'"
[ ! -s .err ] || fail "another owner's list: stderr $(cat .err)"
out=$(as_nobody "$DBDEL" --list --json "$work" | jq -r '.[].name' | tr '\n' ' ')
[ "$out" = "ALPHA BRAVO " ] || fail "another owner's list, --json: '$out'"
as_nobody "$DBDEL" --remove ALPHA --yes "$work" 2>.err
[ $? = 3 ] || fail "another owner's list: removal status"
[ "$(cat .err)" = "dbdel: cannot open $work/DBList: Permission denied" ] || fail "removal: $(cat .err)"
cmp -s DBList .before || fail "another owner's list was changed"
[ ! -e REDAZAV.ERR ] || fail "a report was written"

# A read-only mount, where the system lets this test make one.
mkdir ro
dblist ro/DBList CHARLIE
if unshare -m true 2>/dev/null; then
  out=$(unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && "$2" --list "$1"' sh \
    "$work/ro" "$DBDEL" 2>.err)
  [ "$out" = "CHARLIE" ] || fail "a read-only mount: '$out', $(cat .err)"
else
  echo "($test_name: no mount namespace here; the read-only mount is not tried)"
fi
pass
