# Outside text reaches the terminal with every control character as '?':
# C1 (as UTF-8 and as a raw byte) and the bidirectional controls in a
# directory's name, in messages and in --history --all, as C0 ones.
. "$(dirname "$0")/lib.sh"
cd "$work" || fail "no directory"

# a, U+009B (CSI), b, the raw byte 9Bh, c, U+202E, d, U+2066, e, ESC, f, and
# a letter whose UTF-8 form ends in 9Bh (U+011B), which stays.
dir=$(printf 'a\xc2\x9bb\x9bc\xe2\x80\xaed\xe2\x81\xa6e\x1bf\xc4\x9b')
shown=$(printf 'a?b?c?d?e?f\xc4\x9b')
mkdir "$dir"
expect 1 "" "dbdel: no DBList in $shown" "$DBDEL" --remove ALPHA --yes "$dir"
expect 1 "" "dbdel: cannot use directory '$shown/none': No such file or directory" "$DBDEL" --list "$dir/none"

dblist "$dir/DBList" ALPHA BRAVO
expect 0 "" "" "$DBDEL" --remove BRAVO --yes "$dir"
"$DBDEL" --history --all >.history 2>.err || fail "--history --all: $(cat .err)"
[ "$(cut -f 1 .history)" = "$work/$shown" ] || fail "--history --all: $(od -c .history | head)"

# A terminal type from the environment, named in the screen's refusal.
new_pane 80 25 \
  "cd '$work' && TERM=\$(printf 'x\\033]0;y\\007\\302\\233') '$DBDEL' 2>.err; echo \$? >.status; stty -a >.stty; sleep 600"
[ "$(wait_end)" = 1 ] || fail "an unknown terminal type: exit status"
[ "$(cat .err)" = "dbdel: unknown terminal type 'x?]0;y??'" ] || fail "an unknown terminal type: $(od -c .err | head -3)"
pass
