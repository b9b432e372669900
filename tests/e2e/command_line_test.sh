# The command line on the real program: DIR names the directory it works in
# (a removal there, the current directory untouched); a wrong line or a
# directory that cannot be used gives one message, status 2 or 1, and leaves
# the terminal's modes as they were; -h and -V.
. "$(dirname "$0")/lib.sh"

data="$work/site3"
here="$work/here"
mkdir -p "$data" "$here"
write_control
mv "$work/CONTROL" "$data/CONTROL"
dblist "$data/DBList" ALPHA BRAVO CHARLIE
dblist "$here/DBList" ZULU
cp "$here/DBList" "$work/.here-before"
# What the removal of BRAVO (record 2) leaves: its status is the header's
# FirstFree (-1), its other bytes the header's; the header is written back.
dblist "$work/.expected" ALPHA --hex "$removed_record" CHARLIE

# in_pane COMMAND: runs COMMAND in the pane's shell in $here, with the
# terminal's modes taken before and after it and its status kept.
in_pane() {
  new_pane 80 25 \
    "trap : INT; sleep 0.3; cd '$here' && stty -a >'$work/.stty-before'; $1; echo \$? >'$work/.status'; stty -a >'$work/.stty'; sleep 600"
  tmux -L "$socket" set-option -g status off >/dev/null
}

in_pane "'$DBDEL' ../site3"
wait_for 2 29 "Delete Database Utility"
text_at 8 26 BRAVO || fail "the list of DIR is not shown"
keys Down Enter
wait_for 14 28 "Are you sure you want to?"
keys y
[ "$(wait_end)" = 0 ] || fail "removal in DIR: exit status $(cat "$work/.status")"
cmp -s "$data/DBList" "$work/.expected" || fail "DBList in DIR: $(od -An -tx1 "$data/DBList")"
cmp -s "$here/DBList" "$work/.here-before" || fail "the current directory's DBList changed"
[ "$(ls "$here")" = DBList ] || fail "files were made in the current directory: $(ls "$here")"
expect_terminal_back
tmux -L "$socket" kill-server 2>/dev/null

# usage_case STATUS MESSAGE ARGUMENTS...: the program's stderr is MESSAGE
# (and the "Try" line for status 2), nothing is drawn, the modes stay.
usage_case() {
  local want_status=$1 want=$2 status
  shift 2
  rm -f "$work/.status" "$work/.stty" "$work/.err"
  in_pane "'$DBDEL' $* 2>'$work/.err'"
  status=$(wait_end)
  [ "$status" = "$want_status" ] || fail "dbdel $*: exit status $status"
  if [ "$want_status" = 2 ]; then want="$want"$'\n'"Try 'dbdel --help' for more information."; fi
  [ "$(cat "$work/.err")" = "$want" ] || fail "dbdel $*: stderr '$(cat "$work/.err")'"
  cmp -s "$work/.stty-before" "$work/.stty" || fail "dbdel $*: the terminal's modes changed"
  [ -z "$(screen | tr -d ' \n')" ] || fail "dbdel $*: something was drawn"
  tmux -L "$socket" kill-server 2>/dev/null
}
usage_case 2 "dbdel: unrecognized option '--bogus'" --bogus
usage_case 2 "dbdel: invalid option -- 'x'" -x
usage_case 2 "dbdel: extra operand 'B'" A B
usage_case 2 "dbdel: --restore-screen does not go with --list" -r --list
usage_case 1 "dbdel: cannot use directory '$work/none': No such file or directory" "$work/none"
usage_case 1 "dbdel: cannot use directory '$here/DBList': Not a directory" "$here/DBList"
# An empty DIR (a script's unset variable) names no directory, never the current one.
usage_case 1 "dbdel: cannot use directory '': No such file or directory" "''"
cmp -s "$here/DBList" "$work/.here-before" || fail "a usage error changed DBList"

# Messages say "dbdel: " however the program was called.
"$DBDEL" --bogus 2>"$work/.err"
[ "$(head -1 "$work/.err")" = "dbdel: unrecognized option '--bogus'" ] || fail "called by path: $(cat "$work/.err")"

"$DBDEL" -h >"$work/.help" && grep -q '^Usage: dbdel \[OPTION\]... \[DIR\]' "$work/.help" || fail "-h"
[ "$("$DBDEL" -V)" = "$("$DBDEL" --version)" ] || fail "-V"
"$DBDEL" A B --help >/dev/null 2>&1
[ $? = 2 ] || fail "an extra operand before --help is still a usage error"
pass
