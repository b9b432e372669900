# Sourced by scripts/test and scripts/run: installs the Debian packages the
# project needs when they are missing (as root), or says how to.
dbdel_packages="g++ clang cmake ninja-build pkg-config libgtest-dev libgmock-dev libncurses-dev tmux libclang-rt-14-dev"

dbdel_install_deps() {
  local missing="" p
  for p in $dbdel_packages; do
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
