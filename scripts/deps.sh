# Sourced by scripts/run, scripts/test and bench/run_all.sh: finds the tools
# they use by looking for the tools themselves (a command on PATH, a test
# compile for a library), never through a package manager's records, so the
# scripts work on any system that has the tools. Where something is missing
# and apt-get exists, it comes from Debian's packages (installed as root;
# otherwise the apt-get line to run is printed); elsewhere the scripts say
# what is missing and stop.
#
#   dbdel_need ITEM...   the script cannot go on without these
#   dbdel_want ITEM...   optional: installed where apt-get can, else left out
#   dbdel_has ITEM       whether ITEM is there
#   dbdel_label ITEM     what ITEM is, for a person
#   dbdel_tool NAME N    the command of NAME's major version N (NAME-N, or
#                        NAME when that is version N), if there is one

# What scripts/run needs (a user's build), what scripts/test needs besides,
# and the optional tools of scripts/test's steps.
dbdel_run_items="cxx20 cmake ninja"
dbdel_test_items="$dbdel_run_items ncurses ncurses-term g++ clang++ clang-runtime sanitizers gtest tmux jq python3"
dbdel_optional_items="clang-format-14 clang-tidy-14 dpkg-buildpackage debhelper lintian groff mandoc zsh fish bash-completion"

# The compiler CMake takes: $CXX, or the first of c++, g++ and clang++.
dbdel_cxx() {
  local c
  for c in ${CXX:-} c++ g++ clang++; do
    command -v "$c" >/dev/null 2>&1 && { echo "$c"; return 0; }
  done
  return 1
}

dbdel_tool() {
  if command -v "$1-$2" >/dev/null 2>&1; then
    echo "$1-$2"
  elif command -v "$1" >/dev/null 2>&1 && "$1" --version 2>/dev/null | grep -q "version $2\."; then
    echo "$1"
  else
    return 1
  fi
}

# _dbdel_compiles COMPILER SOURCE FLAGS...: whether SOURCE compiles and links.
_dbdel_compiles() {
  local cxx=$1 source=$2 dir ok=1
  shift 2
  command -v "$cxx" >/dev/null 2>&1 || return 1
  dir=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-deps.XXXXXX") || return 1
  printf '%b' "$source" >"$dir/probe.cpp"
  "$cxx" -std=c++20 "$dir/probe.cpp" -o "$dir/probe" "$@" >/dev/null 2>&1 && ok=0
  rm -rf "$dir"
  return "$ok"
}

# _dbdel_flags PKG DEFAULT...: pkg-config's flags for PKG where it knows it,
# else DEFAULT.
_dbdel_flags() {
  local pkg=$1
  shift
  if command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$pkg" 2>/dev/null; then
    pkg-config --cflags --libs "$pkg"
  else
    echo "$@"
  fi
}

_dbdel_clang_major() { clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1; }

# _dbdel_clang_runtime: the package of the runtime of the clang installed;
# none while there is no clang.
_dbdel_clang_runtime() {
  local major
  major=$(_dbdel_clang_major)
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
  return 0
}

dbdel_has() {
  case $1 in
    cxx20) _dbdel_compiles "$(dbdel_cxx)" '#include <concepts>\n#include <span>\nint main() { return 0; }\n' ;;
    cmake)
      # CMakeLists.txt asks for 3.25.
      local v
      v=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
      [ -n "$v" ] && set -- $v && { [ "$1" -gt 3 ] || { [ "$1" -eq 3 ] && [ "$2" -ge 25 ]; }; }
      ;;
    ninja) command -v ninja >/dev/null 2>&1 ;;
    ncurses)
      # The terminfo library, which the tests compare the program's reader of
      # terminal descriptions with (the program does not use it).
      # shellcheck disable=SC2046
      _dbdel_compiles "$(dbdel_cxx)" '#include <curses.h>\n#include <term.h>\nint main() { return setupterm(nullptr, 1, nullptr); }\n' \
        $(_dbdel_flags ncurses -lncurses)
      ;;
    ncurses-term)
      # Every terminal description Debian ships, so that the comparison with
      # the terminfo library covers them all: found by two descriptions that
      # only that set holds.
      local d
      for d in /etc/terminfo /lib/terminfo /usr/share/terminfo /usr/lib/terminfo; do
        [ -e "$d/a/alacritty" ] && [ -e "$d/k/konsole" ] && return 0
      done
      return 1
      ;;
    clang-runtime)
      # The fuzz build: libFuzzer and the sanitizers of clang.
      _dbdel_compiles clang++ '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
        -fsanitize=fuzzer,address,undefined
      ;;
    sanitizers)
      # The sanitizer build, with the compiler CMake takes.
      _dbdel_compiles "$(dbdel_cxx)" 'int main() { return 0; }\n' -fsanitize=address,undefined
      ;;
    gtest)
      # shellcheck disable=SC2046
      _dbdel_compiles "$(dbdel_cxx)" '#include <gmock/gmock.h>\n#include <gtest/gtest.h>\nTEST(Probe, Runs) {}\n' \
        $(_dbdel_flags "gmock gtest_main" -lgmock -lgtest_main -lgtest) -pthread
      ;;
    clang-format-14) dbdel_tool clang-format 14 >/dev/null ;;
    clang-tidy-14) dbdel_tool clang-tidy 14 >/dev/null ;;
    debhelper) command -v dh >/dev/null 2>&1 ;;
    bash-completion) [ -f /usr/share/bash-completion/bash_completion ] ;;
    time) [ -x /usr/bin/time ] ;;
    benchmark)
      _dbdel_compiles "$(dbdel_cxx)" '#include <benchmark/benchmark.h>\nBENCHMARK_MAIN();\n' -lbenchmark -pthread
      ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
  esac
}

dbdel_label() {
  case $1 in
    cxx20) echo "a C++20 compiler" ;;
    cmake) echo "CMake 3.25 or newer" ;;
    ninja) echo "Ninja" ;;
    ncurses) echo "ncurses (its terminfo library and headers, for the tests)" ;;
    ncurses-term) echo "the terminal descriptions of ncurses-term (for the tests)" ;;
    clang-runtime) echo "clang's sanitizer and libFuzzer runtime" ;;
    sanitizers) echo "AddressSanitizer and UndefinedBehaviorSanitizer for $(dbdel_cxx || echo 'the compiler')" ;;
    gtest) echo "GoogleTest (gtest and gmock)" ;;
    clang-format-14) echo "clang-format 14" ;;
    clang-tidy-14) echo "clang-tidy 14" ;;
    debhelper) echo "debhelper (dh)" ;;
    time) echo "GNU time (/usr/bin/time)" ;;
    benchmark) echo "Google Benchmark" ;;
    *) echo "$1" ;;
  esac
}

# _dbdel_package ITEM: the Debian package that brings ITEM.
_dbdel_package() {
  case $1 in
    cxx20) echo g++ ;;
    ninja) echo ninja-build ;;
    ncurses) echo libncurses-dev ;;
    clang++) echo clang ;;
    clang-runtime) _dbdel_clang_runtime ;;
    sanitizers) case $(dbdel_cxx) in *clang*) _dbdel_clang_runtime ;; *) echo g++ ;; esac ;;
    gtest) echo "libgtest-dev libgmock-dev" ;;
    dpkg-buildpackage) echo dpkg-dev ;;
    benchmark) echo libbenchmark-dev ;;
    *) echo "$1" ;;
  esac
}

# _dbdel_missing ITEM...: the items that are not there, one a line.
_dbdel_missing() {
  local item
  for item in "$@"; do dbdel_has "$item" || echo "$item"; done
}

# _dbdel_packages ITEM...: the packages that bring them, on one line.
_dbdel_packages() {
  local item
  for item in "$@"; do _dbdel_package "$item"; done | tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' '
}

# _dbdel_apt_install PACKAGE...: installs them, updating the package lists
# once when the first try fails, and one at a time when all at once fails
# (a release may lack one of them).
_dbdel_apt_install() {
  local p
  _dbdel_apt_get "$@" && return 0
  apt-get update -q >/dev/null 2>&1 || return 0
  _dbdel_apt_get "$@" && return 0
  for p in "$@"; do _dbdel_apt_get "$p" || true; done
}

_dbdel_apt_get() { DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" >/dev/null 2>&1; }

_dbdel_can_apt() { command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; }

dbdel_need() {
  local missing packages item round
  # Two rounds: clang's runtime is named for the clang that the first may bring.
  for round in 1 2; do
    missing=$(_dbdel_missing "$@")
    [ -z "$missing" ] && return 0
    _dbdel_can_apt || break
    packages=$(_dbdel_packages $missing)
    [ -n "$packages" ] || break
    echo "installing: $packages"
    _dbdel_apt_install $packages
  done
  missing=$(_dbdel_missing "$@")
  [ -z "$missing" ] && return 0
  echo "missing:" >&2
  for item in $missing; do echo "  $(dbdel_label "$item")" >&2; done
  if command -v apt-get >/dev/null 2>&1; then
    echo "install them with: sudo apt-get install -y $(_dbdel_packages $missing)" >&2
  else
    echo "install them with the system's package manager, then run this again" >&2
  fi
  exit 1
}

dbdel_want() {
  local missing packages item
  _dbdel_can_apt || return 0
  missing=$(_dbdel_missing "$@")
  [ -z "$missing" ] && return 0
  packages=$(_dbdel_packages $missing)
  [ -n "$packages" ] || return 0
  echo "installing where Debian has them: $packages"
  _dbdel_apt_install $packages
}
