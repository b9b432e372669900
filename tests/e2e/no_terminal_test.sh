# Without a usable terminal (not a tty, unknown TERM) the program says so in
# one line on stderr, exits with 1 and touches no file; --help and --version
# print their text and exit with 0.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" ALPHA
cp "$work/DBList" "$work/.before"
cd "$work" || fail "no directory"

"$DBDEL" </dev/null >.out 2>.err
status=$?
[ "$status" = 1 ] || fail "not a tty: exit status $status"
[ "$(cat .err)" = "dbdel: not a terminal" ] || fail "not a tty: stderr '$(cat .err)'"
[ ! -s .out ] || fail "not a tty: wrote to stdout"

start_dbdel TERM=no-such-terminal
for i in $(seq 50); do [ -s .status ] && break; sleep 0.1; done
[ "$(cat .status)" = 1 ] || fail "unknown TERM: exit status $(cat .status)"
grep -q "dbdel: unknown terminal type 'no-such-terminal'" <(screen) || fail "unknown TERM: no message"

cmp -s DBList .before || fail "DBList changed"
[ ! -e REDAZAV.ERR ] || fail "a report was written"

"$DBDEL" --help >.help && grep -q '^Usage: dbdel' .help || fail "--help"
"$DBDEL" --version | head -1 | grep -Eqx 'dbdel [0-9]+\.[0-9]+\.[0-9]+' || fail "--version"
"$DBDEL" --version --help >/dev/null || fail "--version exit status"
pass
