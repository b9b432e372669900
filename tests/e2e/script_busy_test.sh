# The script mode beside another program: a DBList that the screen holds is
# waited for, then given up with status 4 (--list reads it all the same); a
# DBList changed while the question waits is left as the other program wrote
# it, with status 4.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

write_control
dblist DBList ALPHA BRAVO CHARLIE
cp DBList .before
start_dbdel
wait_for 8 26 "BRAVO"

# The screen holds the list: a removal waits --wait seconds, then says so.
start=$(date +%s%N)
"$DBDEL" --remove BRAVO -y --wait 1 >.out 2>.err
status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" = 4 ] || fail "held list: status $status, $(cat .err)"
[ "$(cat .err)" = "dbdel: DBList is in use by another program" ] || fail "held list: $(cat .err)"
[ "$elapsed_ms" -ge 900 ] || fail "held list: gave up after $elapsed_ms ms, not after the wait"
"$DBDEL" --remove BRAVO --dry-run --wait 0 >.out 2>.err
[ $? = 4 ] || fail "held list, --dry-run: status"
[ "$(printf '%s\n' ALPHA BRAVO CHARLIE)" = "$("$DBDEL" --list)" ] || fail "--list of a held list"
# An ending signal ends the wait at once, with 128 + n.
"$DBDEL" --remove BRAVO -y --wait 30 >/dev/null 2>&1 &
waiting=$!
sleep 0.5
kill -TERM "$waiting"
wait "$waiting"
[ $? = 143 ] || fail "SIGTERM while waiting: not 143"
cmp -s DBList .before || fail "the held list changed"

# Once the screen lets go, the removal goes ahead.
keys Escape
[ "$(wait_end)" = 0 ] || fail "the screen's run: status"
"$DBDEL" --remove BRAVO -y --wait 5 || fail "after the screen let go: status $?"
[ "$("$DBDEL" --list | tr '\n' ' ')" = "ALPHA CHARLIE " ] || fail "BRAVO was not removed"

# Another program rewrites the list while the question waits.
tmux -L "$socket" kill-server 2>/dev/null
sleep 0.3
dblist DBList ALPHA CHARLIE DELTA
new_pane 80 25 \
  "cd '$work' && '$DBDEL' --remove CHARLIE 2>.err; echo \$? >.status; stty -a >.stty; sleep 600"
for i in $(seq 50); do grep -qF "Remove CHARLIE (record 2) from ./DBList? [y/N] " .err 2>/dev/null && break; sleep 0.1; done
grep -qF "Remove CHARLIE (record 2) from ./DBList? [y/N] " .err || fail "no question: $(cat .err)"
dblist DBList ALPHA --status 7 CHARLIE DELTA  # CHARLIE removed by the other program
cp DBList .theirs
keys y Enter
[ "$(wait_end)" = 4 ] || fail "a list changed meanwhile: status $(cat .status)"
[ "$(cat .err | tr -d '\r' | sed 's/.*\[y\/N\] //')" = "dbdel: DBList was changed by another program; nothing was removed" ] ||
  fail "a list changed meanwhile: $(cat .err)"
cmp -s DBList .theirs || fail "the other program's list was written over"
pass
