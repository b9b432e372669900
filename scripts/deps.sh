# Sourced by scripts/run and scripts/test: installs the Debian packages that
# are missing (as root), or says how to. The program itself needs a C++
# compiler, CMake, Ninja and ncurses; the tests need more.
dbdel_run_packages="cmake ninja-build libncurses-dev"
dbdel_test_packages="$dbdel_run_packages g++ clang libgtest-dev libgmock-dev tmux jq libclang-rt-14-dev"

# dbdel_install_deps run|test
dbdel_install_deps() {
  local wanted missing="" p
  if [ "${1:-test}" = run ]; then
    wanted=$dbdel_run_packages
    # Any C++ compiler will do; g++ only when there is none.
    command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1 ||
      wanted="$wanted g++"
  else
    wanted=$dbdel_test_packages
  fi
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages; install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
  fi
  echo "installing:$missing"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null ||
    { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null; }
}
