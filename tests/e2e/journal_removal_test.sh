# The journal of removals on the real program: a removal by the screen and
# one by --remove, each journaled with every field (read back with jq) and
# its outcome; the erase of the last entry with the list's bytes, and a list
# over 1 MiB without them; --history of them as lines and as JSON.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
journal=$DBDEL_JOURNAL

# line N: the journal's line N; field N FILTER: jq's FILTER on it, raw.
line() { sed -n "${1}p" "$journal"; }
field() { line "$1" | jq -r "$2" || fail "line $1 is not JSON: $(line "$1")"; }

# expect_removal N RECORD BEFORE AFTER ONLY_ENTRY: line N is the removal of
# RECORD of $work/DBList (hex of its 15 bytes before and after), by this user
# at about now, its header as the file had it, its device, inode and mode.
expect_removal() {
  local n=$1 record=$2 before=$3 after=$4 only=$5 now
  now=$(date -u +%s)
  [ "$(field "$n" .event)" = removal ] || fail "line $n: $(line "$n")"
  field "$n" .id | grep -Eq '^[0-9]+\.[0-9]{9}-[0-9]+-[0-9]+$' || fail "line $n: id $(field "$n" .id)"
  local t
  t=$(date -u -d "$(field "$n" .time)" +%s) || fail "line $n: time $(field "$n" .time)"
  field "$n" .time | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$' || fail "line $n: time"
  [ $((now - t)) -ge 0 ] && [ $((now - t)) -lt 60 ] || fail "line $n: time $(field "$n" .time), now $now"
  [ "$(field "$n" .user)" = "$(id -un)" ] || fail "line $n: user $(field "$n" .user)"
  [ "$(field "$n" .dir)" = "$(pwd -P)" ] || fail "line $n: dir $(field "$n" .dir)"
  [ "$(field "$n" .record)" = "$record" ] || fail "line $n: record $(field "$n" .record)"
  [ "$(field "$n" .before)" = "$before" ] || fail "line $n: before $(field "$n" .before)"
  [ "$(field "$n" .after)" = "$after" ] || fail "line $n: after $(field "$n" .after)"
  [ "$(field "$n" .header)" = "$header_hex" ] || fail "line $n: header $(field "$n" .header)"
  [ "$(field "$n" .only_entry)" = "$only" ] || fail "line $n: only_entry $(field "$n" .only_entry)"
  [ "$(field "$n" .dev)" = "$dev" ] && [ "$(field "$n" .ino)" = "$ino" ] || fail "line $n: dev, ino"
  [ "$(field "$n" .mode)" = "$mode" ] || fail "line $n: mode $(field "$n" .mode)"
}
# expect_outcome N ID ERASED: line N is the done line of ID.
expect_outcome() {
  [ "$(line "$1")" = "{\"event\": \"done\", \"id\": \"$2\", \"erased\": $3}" ] || fail "line $1: $(line "$1")"
}
# remember_list: DBList's header, identity and mode, as a removal line tells them.
remember_list() {
  header_hex=$(head -c 15 DBList | od -An -tx1 | tr -d ' \n')
  dev=$(stat -c %d DBList)
  ino=$(stat -c %i DBList)
  mode=$(stat -c %04a DBList)
}
hex_of_record() { tail -c +$(($1 * 15 + 1)) DBList | head -c 15 | od -An -tx1 | tr -d ' \n'; }
removed_hex=$(echo "$removed_record" | tr -d ' ')

# The screen's removal of BRAVO (record 2), with a header whose byte 14 is not 0.
write_control
dblist DBList --first-free 7 --free-count 1 ALPHA BRAVO CHARLIE
printf '\x5a' | dd of=DBList bs=1 seek=14 conv=notrunc status=none
chmod 640 DBList
remember_list
bravo=$(hex_of_record 2)
cp DBList .before
start_dbdel
wait_for 8 26 "BRAVO"
keys Down
sleep 0.2
keys Enter
wait_for 14 28 "Are you sure you want to?"
keys y
[ "$(wait_end)" = 0 ] || fail "screen removal: exit status"
tmux -L "$socket" kill-server 2>/dev/null
[ "$(wc -l <"$journal")" = 2 ] || fail "the screen's removal: $(cat "$journal")"
expect_removal 1 2 "$bravo" "$(hex_of_record 2)" false
# The old chain head (7), then the header's bytes 4 to 14.
[ "$(field 1 .after)" = "0700000001000000000000000f005a" ] || fail "after: $(field 1 .after)"
[ "$(field 1 .list)" = null ] || fail "a list kept for one of three entries"
expect_outcome 2 "$(field 1 .id)" false
first_id=$(field 1 .id)

# --remove of CHARLIE (record 3).
remember_list
charlie=$(hex_of_record 3)
"$DBDEL" --remove CHARLIE --yes 2>.err || fail "--remove: $(cat .err)"
[ "$(wc -l <"$journal")" = 4 ] || fail "the script's removal: $(cat "$journal")"
expect_removal 3 3 "$charlie" "$(hex_of_record 3)" false
expect_outcome 4 "$(field 3 .id)" false
[ "$(field 3 .id)" != "$first_id" ] || fail "two removals, one id"

# --history of both, newest first; its JSON parsed back.
when() { date -d "$(field "$1" .time)" '+%Y-%m-%d %H:%M:%S'; }
want=$(printf '%s\t%s\t3\tCHARLIE\tdone\n%s\t%s\t2\tBRAVO\tdone' "$(when 3)" "$(id -un)" "$(when 1)" "$(id -un)")
[ "$("$DBDEL" --history)" = "$want" ] || fail "--history: $("$DBDEL" --history)"
"$DBDEL" --history --json >.json || fail "--history --json"
[ "$(jq -r 'map([.record, .name, .bytes, .outcome, .list_kept, .user, .dir] | @tsv) | .[]' .json)" = \
  "$(printf '3\tCHARLIE\t434841524c4945\tdone\tfalse\t%s\t%s\n2\tBRAVO\t425241564f\tdone\tfalse\t%s\t%s' \
    "$(id -un)" "$(pwd -P)" "$(id -un)" "$(pwd -P)")" ] || fail "--history --json: $(cat .json)"
[ "$(jq -r '.[0].id, .[0].time' .json)" = "$(field 3 .id; field 3 .time)" ] || fail "id and time: $(cat .json)"

# The erase of the last entry keeps the whole list, byte for byte.
rm -f "$journal"
dblist DBList --reserved 0x01020304 ALPHA
printf '\x5a' | dd of=DBList bs=1 seek=14 conv=notrunc status=none
remember_list
cp DBList .before
"$DBDEL" --remove ALPHA --yes || fail "the erase"
[ ! -e DBList ] || fail "DBList not erased"
expect_removal 1 1 "$(tail -c +16 .before | od -An -tx1 | tr -d ' \n')" \
  "ffffffff$(head -c 15 .before | tail -c 11 | od -An -tx1 | tr -d ' \n')" true
field 1 .list | base64 -d >.kept || fail "the list is not base64"
cmp -s .kept .before || fail "the kept list is not the file: $(od -An -tx1 .kept)"
expect_outcome 2 "$(field 1 .id)" true
[ "$("$DBDEL" --history | cut -f3-)" = "$(printf '1\tALPHA\terased')" ] || fail "--history: erased"
[ "$("$DBDEL" --history --json | jq -r '.[0].list_kept')" = true ] || fail "list_kept"

# A list over 1 MiB: its only entry's removal keeps no list.
rm -f "$journal"
dblist DBList ALPHA
head -c $((1024 * 1024)) /dev/zero | tr '\0' '\377' >>DBList  # deleted records
remember_list
"$DBDEL" --remove ALPHA --yes || fail "the large list's removal"
[ "$(field 1 .only_entry)" = true ] || fail "only_entry: $(field 1 .only_entry)"
[ "$(field 1 .list)" = null ] || fail "a list over 1 MiB was kept"
[ "$(wc -c <"$journal")" -lt 2048 ] || fail "the journal holds $(wc -c <"$journal") bytes"
[ "$("$DBDEL" --history --json | jq -r '.[0].list_kept')" = false ] || fail "list_kept of the large list"
pass
