# Removals at once on the real program, many times: two --remove-record
# --yes in one directory (the second waits for the list's lock) and two in
# another, all appending to one journal. Every line is whole JSON, every
# removal has its one outcome, and no two share an id.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"
journal=$DBDEL_JOURNAL
mkdir one two
rounds=40
# Both removed, whichever came first: each record's status is the header's
# FirstFree as read, which the close writes back unchanged.
dblist .one --hex "$removed_record" --hex "$removed_record" CHARLIE
dblist .two --hex "$removed_record" --hex "$removed_record" FOXTROT
for r in $(seq "$rounds"); do
  dblist one/DBList ALPHA BRAVO CHARLIE
  dblist two/DBList DELTA ECHO FOXTROT
  pids=()
  for d in one two; do
    for n in 1 2; do
      "$DBDEL" --remove-record "$n" --yes "$d" 2>>.err &
      pids+=($!)
    done
  done
  for p in "${pids[@]}"; do wait "$p" || fail "round $r: a removal failed: $(cat .err)"; done
  cmp -s one/DBList .one && cmp -s two/DBList .two || fail "round $r: $(od -An -tx1 one/DBList two/DBList)"
done
[ ! -s .err ] || fail "stderr: $(cat .err)"
jq -c . "$journal" >/dev/null 2>.jq || fail "a line is not JSON: $(cat .jq)"
[ "$(wc -l <"$journal")" = $((rounds * 8)) ] || fail "$(wc -l <"$journal") lines"
[ "$(jq -r 'select(.event == "removal") | .id' "$journal" | sort -u | wc -l)" = $((rounds * 4)) ] ||
  fail "removal ids not unique"
[ "$(jq -r 'select(.event == "done") | .id' "$journal" | sort | uniq -u | wc -l)" = $((rounds * 4)) ] ||
  fail "outcomes"
[ "$(jq -r 'select(.event == "removal") | .id' "$journal" | sort)" = \
  "$(jq -r 'select(.event == "done") | .id' "$journal" | sort)" ] || fail "a removal without its outcome"
[ "$("$DBDEL" --history --all | wc -l)" = $((rounds * 4)) ] || fail "--history --all"
pass
