#!/usr/bin/env bash
# scripts_off_debian_test.sh [JOBS]: scripts/run on a copy of the tree with
# dpkg and apt out of PATH, as on a system without them. With every tool
# the build needs there, it builds and shows the demo (in a private tmux
# server), whose removal is recorded in the demo's journal, not in the
# user's; with Ninja missing too, it names what is missing and stops before
# building anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-off-debian.XXXXXX")
socket="dbdel-off-debian-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL scripts off Debian: $*"
  tmux -L "$socket" capture-pane -p 2>/dev/null | sed 's/^/| /' || true
  exit 1
}

tar -C "$root" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$work" --one-top-level=tree -xf -

# path_without PATTERN...: a folder of links to every command on PATH (the
# first of each name) but those whose names match a PATTERN.
path_without() {
  local bin dir pattern
  bin=$(mktemp -d "$work/bin.XXXXXX")
  local skip=()
  for pattern in "$@"; do skip+=(! -name "$pattern"); done
  IFS=: read -ra dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    [ -d "$dir" ] || continue
    find -L "$dir" -maxdepth 1 -type f -perm -u+x "${skip[@]}" -print0 2>/dev/null |
      xargs -0 -r ln -s -t "$bin" 2>/dev/null || true
  done
  echo "$bin"
}

# Without dpkg and apt: the demo comes up. The user's home is a scratch one,
# so that a journal written there is seen.
no_dpkg=$(path_without 'dpkg*' 'apt*')
! PATH=$no_dpkg command -v dpkg-query >/dev/null || fail "dpkg-query is still on PATH"
mkdir "$work/home"
tmux -L "$socket" -f /dev/null -u new-session -d -x 80 -y 25 \
  "env -u DBDEL_JOURNAL -u XDG_STATE_HOME HOME='$work/home' PATH='$no_dpkg' CMAKE_BUILD_PARALLEL_LEVEL=$jobs \
    '$work/tree/scripts/run' 2>'$work/run.log'; echo \$? >'$work/status'; sleep 600" ||
  fail "tmux did not start"
for _ in $(seq 600); do
  tmux -L "$socket" capture-pane -p | grep 'Delete Database Utility' >/dev/null && break
  [ -s "$work/status" ] && break
  sleep 0.5
done
tmux -L "$socket" capture-pane -p | grep 'CUSTOMERS' >/dev/null || { cat "$work/run.log"; fail "no demo on the screen"; }
# The first database removed: Enter, then Y.
tmux -L "$socket" send-keys Enter
for _ in $(seq 50); do
  tmux -L "$socket" capture-pane -p | grep 'Are you sure you want to?' >/dev/null && break
  sleep 0.1
done
tmux -L "$socket" send-keys Y
for _ in $(seq 50); do [ -s "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "scripts/run's exit status: $(cat "$work/status" 2>/dev/null)"
[ -z "$(find "$work/home" -mindepth 1 -print -quit)" ] || fail "the demo wrote into the user's home: $(find "$work/home")"
grep -q '"event": *"removal"' "$work/tree/build-run/demo-journal/journal" 2>/dev/null ||
  fail "the demo's removal is not in build-run/demo-journal/journal"

# Without Ninja either: what is missing, and nothing built.
rm -rf "$work/tree/build-run"
no_ninja=$(path_without 'dpkg*' 'apt*' 'ninja*')
status=0
PATH=$no_ninja "$work/tree/scripts/run" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "without Ninja: exit status $status"
grep -qx '  Ninja' "$work/err" || fail "without Ninja: stderr $(cat "$work/err")"
grep -q "package manager" "$work/err" || fail "without apt-get: stderr $(cat "$work/err")"
[ ! -e "$work/tree/build-run" ] || fail "without Ninja: a build was started"
echo "scripts off Debian: scripts/run without dpkg shows the demo, its removal in the demo's journal; without Ninja it says so"
