#!/usr/bin/env bash
# The whole program on journals of 10^6 removals (about 440 MB), beside
# `cat` of the same journal, page cache warm: each figure the best of five
# runs in ms, and the peak memory (/usr/bin/time -v) in MiB.
#
#   bench/journal_scale.sh BUILD [COUNT]
#
# BUILD holds dbdel, tools/dbdel-files and bench/journal_history_bench;
# COUNT is the removals (default 10^6). The rows:
# - --undo --dry-run, the newest line the removal taken back (a real
#   removal by dbdel after COUNT removals in another directory);
# - --undo --dry-run, one in 1000 removals in DIR: those undone, so that
#   the undo reads back to the real removal at the journal's start (the
#   whole file), and those not undone, so that it stops at the newest (it
#   refuses that one, whose file is not there: the reading is the figure);
# - --history, --history --json of DIR, every removal in DIR shown;
#   --history of DIR with one in 1000 shown;
# - --undo --dry-run of 200 removals each keeping a 1 MiB list (its peak
#   memory beside --history of the same journal).
# Prints one "name ms peak_mib" line a figure; bench/run_all.sh puts them in
# its table.
set -euo pipefail

build=$(cd "$1" && pwd)
count=${2:-1000000}
bench=$build/bench/journal_history_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-scale-XXXXXX")
trap 'rm -rf "$work"' EXIT
dir="$work/scale data"
mkdir -p "$dir" "$work/empty"
real=$(cd "$dir" && pwd -P)

best_ms() {
  local best="" t0 t1 ms i
  for i in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')
    best=$(awk -v a="$best" -v b="$ms" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}
peak_mib() {
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1 || true
  awk -F': ' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' "$work/time"
}
# row NAME JOURNAL COMMAND...: the figure of the command with DBDEL_JOURNAL=JOURNAL, run in DIR.
row() {
  local name=$1 journal=$2
  shift 2
  cat "$journal" >/dev/null
  local ms mib
  ms=$(cd "$dir" && DBDEL_JOURNAL="$journal" best_ms "$@")
  mib=$(cd "$dir" && DBDEL_JOURNAL="$journal" peak_mib "$@")
  echo "$name $ms $mib"
}
# A real removal in DIR, recorded in journal, which the undo can take back.
remove_one() {
  "$build/tools/dbdel-files" dblist "$dir/DBList" ALPHA BRAVO CHARLIE
  (cd "$dir" && DBDEL_JOURNAL="$1" "$build/dbdel" --remove-record 2 --yes >/dev/null)
}

# The newest line is the one taken back.
"$bench" --write-journal "$work/newest" "$real" "$count" "$count"
remove_one "$work/newest"
echo "cat $(best_ms cat "$work/newest") $(peak_mib cat "$work/newest")"
row undo_newest "$work/newest" "$build/dbdel" --undo --dry-run

# One in 1000 in DIR, all undone: read back to the real removal at the start.
rm -f "$dir/DBList"
remove_one "$work/sparse_undone"
"$bench" --write-journal "$work/sparse_undone" "$real" "$count" 1000 undone
row undo_1in1000_undone "$work/sparse_undone" "$build/dbdel" --undo --dry-run
# One in 1000 in DIR, none undone: the newest of them is about 2000 lines back.
"$bench" --write-journal "$work/sparse" "$real" "$count" 1000
row undo_1in1000 "$work/sparse" "$build/dbdel" --undo --dry-run
row history_1in1000 "$work/sparse" "$build/dbdel" --history

# Every removal in DIR shown.
"$bench" --write-journal "$work/all" "$real" "$count" 1
echo "cat_all $(best_ms cat "$work/all") $(peak_mib cat "$work/all")"
row history_all "$work/all" "$build/dbdel" --history
row history_all_json "$work/all" "$build/dbdel" --history --json
row history_none "$work/all" "$build/dbdel" --history "$work/empty"
rm -f "$work/newest" "$work/sparse_undone" "$work/sparse" "$work/all"

# 200 removals each keeping a 1 MiB list, the newest erased.
rm -f "$dir/DBList"
"$bench" --write-journal "$work/kept" "$real" 200 1 "" 1048576
row undo_kept_200 "$work/kept" "$build/dbdel" --undo --dry-run
row history_kept_200 "$work/kept" "$build/dbdel" --history
