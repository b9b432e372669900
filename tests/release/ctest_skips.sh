#!/usr/bin/env bash
# ctest_skips.sh BUILD CTEST_OUTPUT: a line "SKIP NAME: REASON" for each test
# that ctest's output (CTEST_OUTPUT, a file) lists as skipped (a GoogleTest
# skip, an exit status the test declared as a skip), its reason as the test
# printed it in BUILD's last test log: the line after GoogleTest's
# "Skipped", else the test's last line that says "skipped". Nothing for a
# run that skipped nothing.
set -euo pipefail
log=$1/Testing/Temporary/LastTest.log
sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$2" | while IFS= read -r name; do
  reason=$(awk -v name="$name" '
    $0 ~ /^[0-9]+\/[0-9]+ Testing: / { mine = (substr($0, index($0, "Testing: ") + 9) == name); next }
    !mine { next }
    /^<end of output>$/ { mine = 0; next }
    after { if ($0 != "") { gtest = $0 }; after = 0; next }
    /: Skipped$/ { after = 1; next }
    tolower($0) ~ /skipped/ && $0 !~ /SKIPPED/ { said = $0 }
    END { print (gtest != "" ? gtest : said) }
  ' "$log" 2>/dev/null)
  echo "SKIP $name: ${reason:-no reason given}"
done
