#!/usr/bin/env bash
# install_test.sh STATIC_DBDEL [JOBS]: builds the program as a packager does,
# in a scratch folder: the shared C++ runtime (DBDEL_STATIC_RUNTIME=OFF),
# CMAKE_INSTALL_PREFIX=/usr and other binary and man page folders, then
# installs it under DESTDIR. Checks that the default target built only what
# is installed, that install_manifest.txt lists exactly the files expected
# at those paths, and that ldd finds libstdc++ in this build and not in
# STATIC_DBDEL (a build with the default, ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
static=$1
jobs=${2:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL install: $*"; exit 1; }

build=$work/build dest=$work/root
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDBDEL_WERROR=ON -DDBDEL_STATIC_RUNTIME=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_MANDIR=share/man-pages >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure"; }
! grep -q "not used by the project" "$work/configure.log" || { cat "$work/configure.log"; fail "unused variables"; }
cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
for tool in tools/make_demo_data tools/dbdel-files; do
  [ ! -e "$build/$tool" ] || fail "the default target built $tool"
done
DESTDIR=$dest cmake --install "$build" >/dev/null || fail "cmake --install"

# The manifest names each file as the installed system sees it.
expected="/usr/games/dbdel
/usr/share/bash-completion/completions/dbdel
/usr/share/doc/dbdel/CHANGELOG.md
/usr/share/doc/dbdel/LICENSE
/usr/share/doc/dbdel/README.md
/usr/share/fish/vendor_completions.d/dbdel.fish
/usr/share/man-pages/man1/dbdel.1
/usr/share/zsh/vendor-completions/_dbdel"
manifest=$(sort "$build/install_manifest.txt")
[ "$manifest" = "$expected" ] || fail "install_manifest.txt lists:
$manifest
instead of:
$expected"
for f in $expected; do [ -f "$dest$f" ] || fail "$f is not under DESTDIR"; done
"$dest/usr/games/dbdel" --version | head -1 | grep -Eqx 'dbdel [0-9.]+' || fail "the installed dbdel's --version"
! grep -q '@' "$dest/usr/share/man-pages/man1/dbdel.1" || fail "the installed man page was not filled in"
cmp -s "$root/LICENSE" "$dest/usr/share/doc/dbdel/LICENSE" || fail "LICENSE differs"
cmp -s "$root/completions/dbdel.bash" "$dest/usr/share/bash-completion/completions/dbdel" || fail "bash completion differs"

ldd "$build/dbdel" | grep 'libstdc++' >/dev/null || fail "the OFF build does not link libstdc++ as a shared library"
! ldd "$static" | grep 'libstdc++' >/dev/null || fail "$static links libstdc++ as a shared library"
echo "install: $(grep -c "" "$build/install_manifest.txt") files at the packager's paths; libstdc++ shared only when OFF"
