#!/usr/bin/env bash
# man_lint.sh groff|mandoc PAGE: the man page renders without a warning in
# groff (every warning on, -ww) and passes mandoc's lint at the level of
# warnings; any message fails.
set -u
tool=$1 page=$2
case $tool in
  groff) out=$(groff -ww -z -man "$page" 2>&1) ;;
  mandoc) out=$(mandoc -T lint -W warning "$page" 2>&1) ;;
  *) echo "usage: $0 groff|mandoc PAGE" >&2; exit 2 ;;
esac
status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  echo "FAIL $tool on $page (exit status $status):"
  echo "$out"
  exit 1
fi
echo "$tool: no warnings"
