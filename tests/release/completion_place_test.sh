#!/usr/bin/env bash
# completion_place_test.sh: where `cmake --install` puts the shell
# completions, with the default prefix (/usr/local) and with /usr, each
# installed under DESTDIR in a scratch folder, is where the shells of this
# system look for them: a folder that bash-completion's loader tries, a
# folder of zsh's fpath as zsh starts without start-up files, a folder of
# fish's $fish_complete_path without XDG_DATA_DIRS (as over ssh or at the
# console). The shell then takes the completion from the folder it was put
# in. A shell (or bash-completion) that is not installed is told and
# skipped; the run then exits 77 once the others passed.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-completion-place.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/bin"
# fish loads a completion only for a command on PATH: a stand-in.
printf '#!/bin/sh\n' >"$work/bin/dbdel"
chmod +x "$work/bin/dbdel"
failed=0 skipped=""
fail() {
  echo "FAIL completion place: $*"
  failed=1
}
# Each shell as a user's login shell starts it: a home of its own, no
# XDG_DATA_DIRS.
shell_env=(env -u XDG_DATA_DIRS -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u BASH_COMPLETION_USER_DIR
  -u FPATH HOME="$work/home")

# The folders each shell searches, one a line.
bash_dirs() {
  # The loader's tests of its folders, as bash's trace shows them.
  "${shell_env[@]}" bash -c '. /usr/share/bash-completion/bash_completion; set -x; __load_completion dbdel-probe' 2>&1 |
    sed -n 's/^+* *\[\[ -d \(.*\) \]\]$/\1/p'
}
zsh_dirs() { "${shell_env[@]}" zsh -fc 'print -l $fpath'; }
fish_dirs() { "${shell_env[@]}" fish -c 'printf "%s\n" $fish_complete_path'; }

# taken SHELL FOLDER: whether SHELL, given FOLDER first in its search,
# takes the completion for dbdel from it.
taken() {
  case $1 in
    bash) "${shell_env[@]}" bash -c '. "$1/dbdel" && complete -p dbdel' _ "$2" >/dev/null 2>&1 ;;
    zsh)
      "${shell_env[@]}" zsh -fc 'fpath=("$1" $fpath); autoload -Uz compinit; compinit -D -d "$2"; [[ $_comps[dbdel] == _dbdel ]]' \
        _ "$2" "$work/zcompdump" >/dev/null 2>&1
      ;;
    fish)
      "${shell_env[@]}" PATH="$work/bin:$PATH" fish -c 'set fish_complete_path $argv[1] $fish_complete_path; complete -C "dbdel --li"' "$2" 2>/dev/null |
        grep -q '^--list'
      ;;
  esac
}

source_of() {
  case $1 in bash) echo "$root/completions/dbdel.bash" ;; zsh) echo "$root/completions/_dbdel" ;; fish) echo "$root/completions/dbdel.fish" ;; esac
}
file_of() { case $1 in bash) echo dbdel ;; zsh) echo _dbdel ;; fish) echo dbdel.fish ;; esac; }

checked=0
for layout in default /usr; do
  build=$work/build-${layout//\//}
  prefix=()
  [ "$layout" = default ] || prefix=(-DCMAKE_INSTALL_PREFIX="$layout")
  cmake -S "$root" -B "$build" -G Ninja "${prefix[@]}" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configure ($layout)"; continue; }
  DESTDIR=$work/root-${layout//\//} cmake --install "$build" --component completions >/dev/null ||
    { fail "cmake --install ($layout)"; continue; }
  manifest=$build/install_manifest_completions.txt
  for shell in bash zsh fish; do
    if ! command -v "$shell" >/dev/null 2>&1; then
      case " $skipped " in *" $shell "*) ;; *) skipped="$skipped $shell" ;; esac
      continue
    fi
    if [ "$shell" = bash ] && [ ! -f /usr/share/bash-completion/bash_completion ]; then
      case " $skipped " in *" bash-completion "*) ;; *) skipped="$skipped bash-completion" ;; esac
      continue
    fi
    installed=$(grep -E "/$(file_of "$shell")\$" "$manifest" | head -1)
    if [ -z "$installed" ]; then
      fail "$layout: no $shell completion was installed"
      continue
    fi
    folder=$(dirname "$installed")
    if ! "${shell}_dirs" | grep -Fxq "$folder"; then
      fail "$layout: $shell does not search $folder; it searches: $("${shell}_dirs" | tr '\n' ' ')"
      continue
    fi
    cmp -s "$(source_of "$shell")" "$work/root-${layout//\//}$installed" || fail "$layout: $installed differs from completions/"
    taken "$shell" "$work/root-${layout//\//}$folder" || fail "$layout: $shell does not take dbdel's completion from $folder"
    echo "$layout: $shell finds $installed"
    checked=$((checked + 1))
  done
done
[ "$failed" -eq 0 ] || exit 1
if [ -n "$skipped" ]; then
  echo "completion place: skipped for${skipped// /, } (not installed)" | sed 's/for, /for /'
  exit 77
fi
echo "completion place: $checked completions found where the shells look"
