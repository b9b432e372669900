# The undo and another user, with a real second user (made here, removed
# at the end): run as root, the undo of an erase gives the list back to its
# owner, who can use it again; and a journal another user wrote, though it
# holds a well-formed removal, is refused by the undo (exit 3, naming the
# path and why, nothing made) and shown by --history after one warning.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "skipped $test_name: needs root, useradd and setpriv to make and act as a second user"
  exit 0
fi
user="dbdel-e2e-$$"
useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>.useradd || {
  echo "skipped $test_name: useradd failed: $(cat .useradd)"
  exit 0
}
trap 'userdel "$user" 2>/dev/null; cleanup' EXIT
uid=$(id -u "$user")
gid=$(id -g "$user")
# as_user COMMAND...: runs the command as the second user, with its own journal.
as_user() { env DBDEL_JOURNAL="$work/theirs/journal" setpriv --reuid="$uid" --regid="$gid" --clear-groups "$@"; }
chmod 0755 "$work"
mkdir -m 0755 data theirs || fail "no directories"
chown "$user:$user" data theirs

# Root takes back the erase of the user's list: it is the user's again.
as_user "$DBDEL_FILES" dblist data/DBList ONLY || fail "the user's list"
chmod 0640 data/DBList
cp data/DBList .before
expect 0 "" "" "$DBDEL" --remove-record 1 --yes data
[ -e data/DBList ] && fail "not erased"
expect 0 "" "" "$DBDEL" --undo --yes data
same_file data/DBList .before "the list made again"
[ "$(stat -c '%u:%g %a' data/DBList)" = "$uid:$gid 640" ] || fail "made again as $(stat -c '%u:%g %a' data/DBList)"
as_user "$DBDEL" --list data >.out 2>.err || fail "the owner cannot use the list made again: $(cat .err)"
[ "$(cat .out)" = ONLY ] || fail "the owner's --list: $(cat .out)"

# The user's own journal, with a removal of her list of her own in it:
# root's undo through it is refused.
mkdir -m 0755 mine && chown "$user:$user" mine
as_user "$DBDEL_FILES" dblist mine/DBList PLANTED || fail "the user's second list"
as_user "$DBDEL" --remove-record 1 --yes mine || fail "the user's removal"
[ -e mine/DBList ] && fail "the user's list not erased"
expect 3 "" "dbdel: cannot trust the journal: $work/theirs/journal belongs to another user" \
  env DBDEL_JOURNAL="$work/theirs/journal" "$DBDEL" --undo --yes mine
[ -e mine/DBList ] && fail "made from another user's journal"
env DBDEL_JOURNAL="$work/theirs/journal" "$DBDEL" --history mine >.out 2>.err || fail "--history: $(cat .err)"
[ "$(cat .err)" = "dbdel: the journal may hold lines of another user: $work/theirs/journal belongs to another user" ] ||
  fail "--history's warning: $(cat .err)"
[ "$(cut -f 2- .out)" = "$user	1	PLANTED	erased" ] || fail "--history: $(cat .out)"
# Her own undo, as her, is hers to make.
as_user "$DBDEL" --undo --yes mine || fail "the user's own undo"
[ -e mine/DBList ] || fail "the user's own undo made nothing"
pass
