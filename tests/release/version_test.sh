#!/usr/bin/env bash
# version_test.sh DBDEL MAN_PAGE SOURCE_DIR: the version and its date agree
# everywhere a release shows them: --version (in the GNU form, with the
# copyright line of LICENSE), the built man page's .TH, CHANGELOG.md's
# newest entry and debian/changelog's. Nor is the version written into the
# program's sources or the man page's source.
set -u
dbdel=$1 page=$2 src=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# CHANGELOG.md: "## [x.y.z] - YYYY-MM-DD", newest first, after an
# "## [Unreleased]" section where there is one.
heading=$(grep -E '^## \[' "$src/CHANGELOG.md" | grep -v -m1 -x '## \[Unreleased\]')
version=$(sed -n 's/^## \[\([0-9]*\.[0-9]*\.[0-9]*\)\] - [0-9-]*$/\1/p' <<<"$heading")
date=$(sed -n 's/^## \[[0-9.]*\] - \([0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\)$/\1/p' <<<"$heading")
[ -n "$version" ] && [ -n "$date" ] || { echo "FAIL: CHANGELOG.md's newest heading is '$heading'"; exit 1; }

copyright=$(grep -m1 '^Copyright ' "$src/LICENSE")
expected="dbdel $version
$copyright
License MIT: the MIT License <https://spdx.org/licenses/MIT.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
actual=$("$dbdel" --version) || fail "--version exit status"
[ "$actual" = "$expected" ] || fail "--version says:
$actual
instead of:
$expected"

th=$(grep -m1 '^\.TH ' "$page")
[ "$th" = ".TH DBDEL 1 \"$date\" \"dbdel $version\" \"User Commands\"" ] || fail "man page: $th"
grep -qF "$copyright" "$page" || fail "man page: no '$copyright'"

# debian/changelog: "dbdel (x.y.z) ...", its trailer line's date in UTC.
first=$(head -1 "$src/debian/changelog")
[ "$(sed -n 's/^dbdel (\([^)]*\)) .*/\1/p' <<<"$first")" = "$version" ] || fail "debian/changelog: $first"
trailer=$(grep -m1 '^ -- ' "$src/debian/changelog" | sed 's/.*>  //')
[ "$(date -u -d "$trailer" +%F 2>/dev/null)" = "$date" ] || fail "debian/changelog dated '$trailer', CHANGELOG.md $date"

# The version comes from CMake alone.
hits=$(grep -rnF "$version" "$src/src" "$src/man" 2>/dev/null)
[ -z "$hits" ] || fail "the version is written in the sources: $hits"

[ "$failures" -eq 0 ] || exit 1
echo "version $version of $date agrees"
