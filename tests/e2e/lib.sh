# Shared by the end-to-end tests: a private tmux server with one pane (80 x 25
# unless the test sets pane_cols and pane_rows; UTF-8, tmux's own terminal
# type) running the real program in a fresh directory, and helpers to type
# keys, read the screen and check files.
#
# A test sources this file, writes its files into "$work", calls start_dbdel,
# drives it, and calls pass or fail. The program's exit status lands in
# "$work/.status"; "stty -a" taken after it ends in "$work/.stty".

set -u
: "${DBDEL:?DBDEL must name the program to test}"
: "${DBDEL_FILES:?DBDEL_FILES must name the file image writer, dbdel-files}"

test_name=$(basename "$0" .sh)
work=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-e2e.XXXXXX")
socket="dbdel-e2e-$$-$test_name"
export LC_ALL=C.UTF-8
# Every run's journal of removals is the test's own, never the user's.
export DBDEL_JOURNAL="$work/.journal/journal"

cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL $test_name: $*"
  if tmux -L "$socket" has-session 2>/dev/null; then
    echo "--- screen:"
    tmux -L "$socket" capture-pane -p 2>/dev/null | sed 's/^/| /'
  fi
  exit 1
}

pass() {
  echo "PASS $test_name"
  exit 0
}

# dblist OUT [OPTION | ENTRY]...: writes a DBList image with dbdel-files, for
# example: dblist "$work/DBList" ALPHA BRAVO. ENTRY is a name (in use),
# --status N NAME, or --hex HEX for a record byte by byte; the header options
# are --first-free, --free-count, --reserved and --record-size (the size it
# states). The file's records are 15 bytes long.
dblist() { "$DBDEL_FILES" dblist "$@" || fail "dbdel-files dblist $*"; }

# The record that a removal leaves in a list with dblist's default header:
# its status is the header's FirstFree (-1), its other bytes are the
# header's bytes 4 to 14 (FreeCount 0, Reserved 0, RecordSize 15, a zero).
removed_record='ffffffff 00000000 00000000 0f00 00'

# write_control: the CONTROL every test runs with: foreground white,
# background blue, NormalAttr 1Fh, EntryAttr 70h, AltAttr 1Eh.
write_control() { "$DBDEL_FILES" control "$work/CONTROL" 15 1 0x1f 0x70 0x1e || fail "CONTROL not written"; }

# new_pane COLS ROWS COMMAND: the private server's one pane, running
# COMMAND. A server that a loaded machine fails to start is tried twice more
# (its half-made socket cleared first); tmux's own words are kept for the
# failure.
new_pane() {
  local try said
  for try in 1 2 3; do
    said=$(tmux -L "$socket" -f /dev/null -u new-session -d -x "$1" -y "$2" "$3" 2>&1) && return 0
    tmux -L "$socket" kill-server 2>/dev/null
    sleep "0.$try"
  done
  fail "tmux did not start: $said"
}

# The pane's size; a test may set another before start_dbdel.
pane_cols=80
pane_rows=25

# What the pane's shell runs before the program, the program's arguments, and
# what the shell runs once the program has ended (before "stty -a"); a test
# may set them.
pane_before=:
dbdel_args=
pane_after=:

# start_dbdel [VAR=VALUE...]: starts the program in $work in a fresh pane of
# pane_cols x pane_rows, with those settings in its environment. Every byte
# sent to the pane is kept in "$work/.output". The pane's shell catches
# Ctrl+C itself, so that it outlives the program and reports on it.
start_dbdel() {
  new_pane "$pane_cols" "$pane_rows" \
    "trap : INT; sleep 0.3; cd '$work' && $pane_before; env $* '$DBDEL' $dbdel_args; echo \$? >.status; $pane_after; stty -a >.stty; sleep 600"
  tmux -L "$socket" set-option -g status off >/dev/null
  tmux -L "$socket" pipe-pane -O "cat >'$work/.output'"
}

keys() { tmux -L "$socket" send-keys "$@"; }

# The screen as text, or with its colours (-e), one line per row.
screen() { tmux -L "$socket" capture-pane -p "$@"; }

# row N: the text of screen row N (1-based).
row() { screen | sed -n "${1}p"; }

# text_at ROW COL TEXT: the text stands at that row and column (1-based).
text_at() {
  local line
  line=$(row "$1")
  [ "${line:$(($2 - 1)):${#3}}" = "$3" ]
}

# wait_for ROW COL TEXT: waits up to 5 s for the text to appear there.
wait_for() {
  local i
  for i in $(seq 50); do
    text_at "$@" && return 0
    sleep 0.1
  done
  fail "no '$3' at row $1, column $2"
}

# wait_end: waits up to 5 s for the program to end; prints its exit status.
wait_end() {
  local i
  for i in $(seq 50); do
    if [ -s "$work/.status" ] && [ -s "$work/.stty" ]; then
      cat "$work/.status"
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end"
}

# expect STATUS STDOUT STDERR COMMAND...: runs the command in the current
# directory, standard input from /dev/null, and checks its exit status and
# all it wrote (stdout in .out, stderr in .err).
expect() {
  local want_status=$1 want_out=$2 want_err=$3 status
  shift 3
  "$@" >.out 2>.err </dev/null
  status=$?
  [ "$status" = "$want_status" ] || fail "$*: status $status, stderr $(cat .err)"
  [ "$(cat .out)" = "$want_out" ] || fail "$*: stdout '$(cat .out)'"
  [ "$(cat .err)" = "$want_err" ] || fail "$*: stderr '$(cat .err)'"
}

# same_file FILE EXPECTED WHAT: the two files are byte for byte the same.
same_file() { cmp -s "$1" "$2" || fail "$3: $(od -An -tx1 "$1" | tr -s ' \n' ' ')"; }

# mark_header FILE: gives the list's header byte 14 a value that is not 0,
# so that the header a removal's close writes (byte 14 then 0) shows.
mark_header() { printf '\x5a' | dd of="$1" bs=1 seek=14 conv=notrunc status=none || fail "no header byte 14 in $1"; }

# remove_second: on the list of ALPHA, BRAVO and CHARLIE, moves to BRAVO,
# asks for its removal and answers "y".
remove_second() {
  wait_for 8 26 "BRAVO"
  keys Down
  sleep 0.2
  keys Enter
  wait_for 14 28 "Are you sure you want to?"
  keys y
}

# cursor: the cursor's position as "ROW COL" (1-based).
cursor() { tmux -L "$socket" display -p '#{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}'; }

# The program's process id (the pane's shell runs it as its child).
dbdel_pid() {
  local shell
  shell=$(tmux -L "$socket" display -p '#{pane_pid}')
  pgrep -P "$shell" -x "$(basename "$DBDEL")"
}

# The terminal modes after the program: given back to line editing with echo.
expect_terminal_back() {
  grep -qw icanon "$work/.stty" || fail "icanon not restored: $(cat "$work/.stty")"
  grep -qw echo "$work/.stty" || fail "echo not restored"
  grep -qw -- -icanon "$work/.stty" && fail "icanon still off"
  return 0
}

# wait_stopped PID WHAT: waits up to 5 s for the process to stop itself
# (SIGSTOP, as the test build's hooks do), failing with WHAT otherwise.
wait_stopped() {
  local i
  for i in $(seq 50); do
    [ "$(ps -o stat= -p "$1" | cut -c1)" = T ] && return 0
    sleep 0.1
  done
  fail "$2"
}
