# A terminal type with no description on the host is drawn with the
# program's own set for its family: TERM=xterm-kitty, with nothing to be
# found for it (a FIFO where TERMINFO would hold it, TERMINFO_DIRS an empty
# folder), sends the bytes TERM=xterm-256color sends with the installed
# description; keys work and the terminal is given back. A screen-family
# name gets the screen set; a name of no family is still refused.
. "$(dirname "$0")/lib.sh"

installed() {
  local d
  for d in /etc/terminfo /lib/terminfo /usr/share/terminfo /usr/lib/terminfo; do
    [ -e "$d/${1:0:1}/$1" ] && return 0
  done
  return 1
}
if ! installed xterm-256color; then
  echo "skipped $test_name: xterm-256color, the description the built-in set is compared with, is not installed"
  exit 77
fi
# Where the host has a description for xterm-kitty, a name of the same
# family that none has stands in for it.
kitty=xterm-kitty
installed "$kitty" && kitty=dbdel-test-kitty

write_control
dblist "$work/DBList" ALPHA BRAVO CHARLIE
cp "$work/DBList" "$work/.before"
mkdir -p "$work/.empty" "$work/.fifo/${kitty:0:1}" "$work/.home"
mkfifo "$work/.fifo/${kitty:0:1}/$kitty"

# run NAME VAR=VALUE...: a run that moves down twice and leaves with Esc;
# its bytes are kept in .output-NAME.
run() {
  local name=$1
  shift
  start_dbdel "$@"
  wait_for 8 26 "BRAVO"
  keys Down
  sleep 0.2
  keys Down
  sleep 0.2
  keys Escape
  [ "$(wait_end)" = 0 ] || fail "$name: exit status $(cat "$work/.status")"
  expect_terminal_back
  cmp -s "$work/DBList" "$work/.before" || fail "$name: DBList changed"
  tmux -L "$socket" kill-server 2>/dev/null
  cp "$work/.output" "$work/.output-$name"
  rm -f "$work/.status" "$work/.stty" "$work/.output"
}

run installed TERM=xterm-256color HOME="$work/.home" TERMINFO= TERMINFO_DIRS=
run built-in TERM="$kitty" HOME="$work/.home" TERMINFO="$work/.fifo" TERMINFO_DIRS="$work/.empty"
cmp -s "$work/.output-installed" "$work/.output-built-in" ||
  fail "TERM=$kitty sends other bytes than xterm-256color: $(cmp "$work/.output-installed" "$work/.output-built-in")"

run screen TERM=tmux-dbdel-test HOME="$work/.home" TERMINFO_DIRS="$work/.empty"

start_dbdel TERM=nosuchterm-dbdel TERMINFO_DIRS="$work/.empty"
for i in $(seq 50); do [ -s "$work/.status" ] && break; sleep 0.1; done
[ "$(cat "$work/.status")" = 1 ] || fail "nosuchterm: exit status $(cat "$work/.status")"
screen | grep -q "dbdel: unknown terminal type 'nosuchterm-dbdel'" || fail "nosuchterm: no message"
pass
