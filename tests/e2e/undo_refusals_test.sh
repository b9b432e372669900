# Every refusal of --undo on the real program, each with its message and
# exit status, and nothing written: DBList, the directory and the journal
# are as they were.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

# refused STATUS MESSAGE DIR [OPTION...]: --undo --yes (or the options
# given, with --yes) refuses in DIR, and leaves DIR's files and the journal
# as they were.
refused() {
  local status=$1 message=$2 dir=$3
  shift 3
  local before journal
  before=$(cd "$dir" && ls -A | while read -r f; do printf '%s %s\n' "$f" "$(cksum <"$f")"; done)
  journal=$(cksum <"$DBDEL_JOURNAL")
  [ $# -gt 0 ] || set -- --undo
  expect "$status" "" "dbdel: $message" "$DBDEL" "$@" --yes "$dir"
  [ "$(cd "$dir" && ls -A | while read -r f; do printf '%s %s\n' "$f" "$(cksum <"$f")"; done)" = "$before" ] ||
    fail "$message: $dir changed"
  [ "$(cksum <"$DBDEL_JOURNAL")" = "$journal" ] || fail "$message: the journal changed"
}

# removed DIR RECORD ENTRY...: DIR with a list of the entries, header byte
# 14 not 0, and its record RECORD removed.
removed() {
  local dir=$1 record=$2
  shift 2
  mkdir "$dir" && dblist "$dir/DBList" "$@" && mark_header "$dir/DBList"
  expect 0 "" "" "$DBDEL" --remove-record "$record" --yes "$dir"
}

removed replaced 2 ALPHA BRAVO CHARLIE
cp replaced/DBList replaced/.copy && mv replaced/.copy replaced/DBList
refused 4 "cannot undo: DBList was replaced since the removal" replaced

removed erased 1 ONLY
dblist erased/dblist NEW
refused 4 "cannot undo: a new DBList is there since the removal" erased

removed changed 2 ALPHA BRAVO CHARLIE
printf 'X' | dd of=changed/DBList bs=1 seek=36 conv=notrunc status=none
refused 4 "cannot undo: record 2 was changed since the removal" changed

removed shorter 3 ALPHA BRAVO CHARLIE
truncate -s 50 shorter/DBList
refused 4 "cannot undo: record 3 was changed since the removal" shorter

removed gone 2 ALPHA BRAVO CHARLIE
rm gone/DBList
refused 4 "cannot undo: DBList is gone" gone

# An only entry among 70000 deleted records: the list, over 1 MiB, is not kept.
mkdir big && dblist big/DBList ONLY
head -c 1050000 /dev/zero | tr '\0' '\377' >>big/DBList
expect 0 "" "" "$DBDEL" --remove ONLY --yes big
[ ! -e big/DBList ] || fail "the large list was not erased"
refused 1 "cannot undo: the erased list was larger than 1 MiB and was not kept" big

# The newest line damaged where it may have been a removal of any
# directory: no older removal is taken back instead.
removed damaged 2 ALPHA BRAVO CHARLIE
printf '{"event": "removal", "id": "cut"}\n' >>"$DBDEL_JOURNAL"
refused 3 "cannot undo: the journal's record of it is damaged" damaged
refused 3 "cannot undo: the journal's record of it is damaged" changed
sed -i '$d' "$DBDEL_JOURNAL"

mkdir other && dblist other/DBList ALPHA
refused 1 "nothing to undo in other" other
refused 1 "nothing to undo in damaged" damaged --undo-record 3
# With the damaged line deleted, as a user may delete whole lines, the
# removal before it is taken back; a line cut off in its append (a kill or a
# power cut while it was written) had no write to DBList after it, and is
# passed with its warning.
printf '{"event": "removal", "id": "cut' >>"$DBDEL_JOURNAL"
expect 0 "restored BRAVO (record 2)" "dbdel: the journal's line 1 from its end is damaged and was skipped" \
  "$DBDEL" --undo -yv damaged
pass
