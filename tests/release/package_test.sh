#!/usr/bin/env bash
# package_test.sh OUT DBDEL_FILES [JOBS]: builds the Debian package as a
# distribution would (dpkg-buildpackage -us -uc -b, the unit tests run
# during the build) in a copy of the tree at OUT/dbdel, since the build
# writes into the tree and beside it; OUT then holds the package and its
# .changes. Lists the package's contents, checks the files a distribution
# ships, and runs the unpacked dbdel: --version, and --list of a DBList
# written by DBDEL_FILES. Exits with 77, saying why, when the package's
# build dependencies are missing and cannot be installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1 files=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") jobs=${3:-2}
fail() { echo "FAIL package: $*"; exit 1; }

rm -rf "$out"
mkdir -p "$out/dbdel"
out=$(cd "$out" && pwd)
tar -C "$root" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$out/dbdel" -xf -
cd "$out/dbdel"

if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  if command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ./ >/dev/null 2>&1 || true
  fi
  if ! missing=$(dpkg-checkbuilddeps 2>&1); then
    echo "package: skipped (${missing#*: })"
    exit 77
  fi
fi

DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1 ||
  { tail -60 "$out/build.log"; fail "dpkg-buildpackage (the whole log: $out/build.log)"; }
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$out/build.log" || fail "the unit tests did not run in the build"
version=$(dpkg-parsechangelog -S Version)
deb=$(ls "$out"/dbdel_"$version"_*.deb)

echo "dpkg-deb -c $(basename "$deb"):"
dpkg-deb -c "$deb" | sed 's/^/  /'
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for f in ./usr/bin/dbdel ./usr/share/man/man1/dbdel.1.gz ./usr/share/doc/dbdel/copyright \
  ./usr/share/doc/dbdel/changelog.gz ./usr/share/bash-completion/completions/dbdel \
  ./usr/share/zsh/vendor-completions/_dbdel ./usr/share/fish/vendor_completions.d/dbdel.fish; do
  grep -qxF "$f" <<<"$contents" || fail "the package has no $f"
done
dpkg-deb -f "$deb" Depends | grep 'libstdc++' >/dev/null || fail "the package does not depend on libstdc++"
grep -q '^License: Expat' debian/copyright || fail "copyright names no Expat licence"

mkdir "$out/unpacked" "$out/data"
dpkg-deb -x "$deb" "$out/unpacked"
"$out/unpacked/usr/bin/dbdel" --version | sed -n 1p | grep -x "dbdel $version" >/dev/null || fail "the unpacked dbdel's --version"
"$files" dblist "$out/data/DBList" ALPHA BRAVO
[ "$("$out/unpacked/usr/bin/dbdel" --list "$out/data")" = "ALPHA
BRAVO" ] || fail "the unpacked dbdel's --list"
echo "package: $(basename "$deb") built, its tests passed, and its dbdel runs"
