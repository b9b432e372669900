#!/usr/bin/env bash
# code_page_modules_test.sh PATH-TO-DBDEL PATH-TO-DBDEL-FILES: a run in the
# default code page loads no conversion module (no .so under gconv), on the
# screen and with --list, even where names need the locale; a run with
# --codepage 852 loads its module, which shows that the check sees one.
# Exit 77, "skipped", without strace (or where it may not trace) or script.
set -u
dbdel=$1
dbdel_files=$2
for tool in strace script; do
  if ! command -v "$tool" >/dev/null; then
    echo "code page modules: skipped ($tool is not installed)"
    exit 77
  fi
done
if ! strace -o /dev/null true 2>/dev/null; then
  echo "code page modules: skipped (strace may not trace here)"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-modules.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8 TERM=xterm DBDEL_JOURNAL="$scratch/journal"
# The leak check of a sanitized build cannot run under strace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset DBDEL_CODEPAGE
failed=0
fail() {
  echo "FAIL code page modules: $*"
  failed=1
}
cd "$scratch" || exit 1
"$dbdel_files" dblist DBList ALPHA $'\xacRNA' $'\x91\x8a\x8b\x80\x84' || fail "dbdel-files dblist"
"$dbdel_files" control CONTROL 15 1 0x1f 0x70 0x1e || fail "dbdel-files control"

# modules LOG: the conversion modules the traced run opened.
modules() { grep -oE 'gconv/[^"]*\.so' "$1" | sort -u | tr '\n' ' '; }

strace -f -e trace=open,openat -o list.trace "$dbdel" --list >list.out || fail "--list"
[ "$(sed -n 2p list.out)" = "¼RNA" ] || fail "--list wrote $(cat list.out)"
[ -z "$(modules list.trace)" ] || fail "--list loaded $(modules list.trace)"

# The screen, on a pseudo-terminal, left with Esc.
(sleep 1 && printf '\033' && sleep 1) |
  timeout 20 script -qec "strace -f -e trace=open,openat -o screen.trace '$dbdel'" /dev/null >/dev/null ||
  fail "the screen run"
grep -q 'DBList' screen.trace || fail "the screen run did not open DBList"
[ -z "$(modules screen.trace)" ] || fail "the screen loaded $(modules screen.trace)"

strace -f -e trace=open,openat -o cp852.trace "$dbdel" --list --codepage 852 >cp852.out || fail "--list -C 852"
[ "$(sed -n 2p cp852.out)" = "ČRNA" ] || fail "--list -C 852 wrote $(cat cp852.out)"
[[ "$(modules cp852.trace)" == *IBM852.so* ]] || fail "--codepage 852 loaded '$(modules cp852.trace)'"

[ "$failed" = 0 ] && echo "PASS code page modules"
exit "$failed"
