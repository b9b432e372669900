#!/usr/bin/env bash
# run_all.sh PATH-TO-DBDEL: runs every end-to-end test (*_test.sh beside this
# file) against that program, prints each one's result, and exits non-zero
# when any failed.
set -u
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PATH-TO-DBDEL" >&2
  exit 2
fi
command -v tmux >/dev/null || { echo "tmux is needed for the end-to-end tests" >&2; exit 2; }
DBDEL=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export DBDEL
here=$(cd "$(dirname "$0")" && pwd)
failed=0
total=0
for t in "$here"/*_test.sh; do
  total=$((total + 1))
  if ! bash "$t"; then
    failed=$((failed + 1))
  fi
done
echo "end-to-end: $((total - failed)) of $total passed"
[ "$failed" -eq 0 ]
