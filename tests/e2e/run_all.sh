#!/usr/bin/env bash
# run_all.sh PATH-TO-DBDEL [PATH-TO-DBDEL-FILES]: runs every end-to-end test
# (*_test.sh beside this file) against that program, prints each one's
# result, and exits non-zero when any failed. A test that cannot run exits
# 77, or 0 with a line beginning "skipped" or "SKIP", saying why: it is
# counted as skipped, with a line "SKIP NAME: REASON", never as passed. The tests write their files
# with dbdel-files, by default the one of the same build (tools/ beside the
# program).
set -u
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PATH-TO-DBDEL [PATH-TO-DBDEL-FILES]" >&2
  exit 2
fi
command -v tmux >/dev/null || { echo "tmux is needed for the end-to-end tests" >&2; exit 2; }
DBDEL=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
DBDEL_FILES=${2:-$(dirname "$DBDEL")/tools/dbdel-files}
[ -x "$DBDEL_FILES" ] || { echo "no dbdel-files at $DBDEL_FILES (build its target, or name it)" >&2; exit 2; }
DBDEL_FILES=$(cd "$(dirname "$DBDEL_FILES")" && pwd)/$(basename "$DBDEL_FILES")
export DBDEL DBDEL_FILES
here=$(cd "$(dirname "$0")" && pwd)
failed=0 skipped=0 total=0
for t in "$here"/*_test.sh; do
  total=$((total + 1))
  out=$(bash "$t" 2>&1)
  status=$?
  [ -z "$out" ] || printf '%s\n' "$out"
  said=$(printf '%s\n' "$out" | grep -i -m1 -E '^skip(ped)? ' || true)
  if [ "$status" -eq 77 ] || { [ "$status" -eq 0 ] && [ -n "$said" ]; }; then
    skipped=$((skipped + 1))
    # "skipped NAME: REASON" or "SKIP NAME: REASON" as the tests say it.
    name=$(basename "$t" .sh)
    reason=${said#*: }
    if [ -z "$said" ]; then
      reason=$(printf '%s\n' "$out" | sed '/^[[:space:]]*$/d' | tail -1)
      reason=${reason:-no reason given}
    fi
    # A test's own SKIP line is the one the summary reads; else it is made here.
    case $said in "SKIP $name: "*) ;; *) echo "SKIP $name: $reason" ;; esac
  elif [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
  fi
done
echo "end-to-end: $((total - failed - skipped)) of $total passed, $skipped skipped, $failed failed"
[ "$failed" -eq 0 ]
