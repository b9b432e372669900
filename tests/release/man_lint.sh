#!/usr/bin/env bash
# man_lint.sh groff|mandoc PAGE: the man page renders without a warning in
# groff (every warning on, -ww) and passes mandoc's lint at the level of
# warnings; any message fails. Then the page as that tool renders it for a
# reader: every jq program in its examples is still whole on its line and
# compiles (a lost quote makes a word of a string, which jq rejects).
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

case $tool in
  groff) text=$(groff -man -Tutf8 -P-cbou "$page" 2>&1) ;;
  mandoc) text=$(mandoc -Tutf8 "$page" | col -b) ;;
esac
programs=0 failed=0
while IFS= read -r line; do
  programs=$((programs + 1))
  # The program is what stands between the first quote after "jq" and the
  # last one on the line; a line with no closing quote lost it.
  rest=${line#*jq }
  rest=${rest#-r }
  case $rest in
    \'*\') program=${rest#\'} program=${program%\'} ;;
    *) echo "FAIL $tool: a jq example is cut: $line"; failed=1; continue ;;
  esac
  jq -n "$program" >/dev/null 2>&1
  if [ $? -eq 3 ]; then
    echo "FAIL $tool: a jq example does not compile: $line"
    failed=1
  fi
done < <(printf '%s\n' "$text" | grep -E "jq (-r )?'" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
if [ "$programs" -eq 0 ]; then
  echo "FAIL $tool: the rendered page shows no jq example"
  exit 1
fi
[ "$failed" -eq 0 ] || exit 1
echo "$tool: $programs jq examples whole"
