# Names written under code page 852 (and one under 866) show in the grid as
# that page's letters with --codepage 852 or DBDEL_CODEPAGE=866, and as code
# page 437 glyphs without; a letter typed over a name keeps the field's own
# rule (only the characters it allows), and Enter, Y removes the name as
# loaded, which --list, --history and --undo then show in the same page.
. "$(dirname "$0")/lib.sh"

write_control
# ALPHA, ČRNA, ŽITO, ĆEVAPI in 852, СКЛАД in 866.
dblist "$work/DBList" ALPHA $'\xacRNA' $'\xa6ITO' $'\x8fEVAPI' $'\x91\x8a\x8b\x80\x84'
cp "$work/DBList" "$work/loaded"

# show [VAR=VALUE...]: the grid's five names in one run, then Esc.
show() {
  start_dbdel "$@"
  wait_for 8 8 "ALPHA"
  grid="$(row 8 | cut -c8-75 | tr -s ' ')|$(row 10 | cut -c8-30 | tr -s ' ')"
  keys Escape
  [ "$(wait_end)" = 0 ] || fail "exit status"
  tmux -L "$socket" kill-server 2>/dev/null
  rm -f "$work/.status" "$work/.stty"
}
show
[ "$grid" = "ALPHA ¼RNA ªITO ÅEVAPI|æèïÇä" ] || fail "437: $grid"
dbdel_args="--codepage 852"
show
[ "$grid" = "ALPHA ČRNA ŽITO ĆEVAPI|ĹŐőÇä" ] || fail "852: $grid"
dbdel_args=
show DBDEL_CODEPAGE=866
[ "$grid" = "ALPHA мRNA жITO ПEVAPI|СКЛАД" ] || fail "866: $grid"

# Typed over ŽITO: Ž, which the name field does not take, changes nothing.
dbdel_args="-C 852"
start_dbdel
wait_for 8 44 "ŽITO"
keys Down Down
sleep 0.2
keys Ž
sleep 0.2
text_at 8 44 "ŽITO" || fail "after typing Ž: $(row 8)"
keys Enter
wait_for 14 28 "Are you sure you want to?"
keys y
[ "$(wait_end)" = 0 ] || fail "exit status of the removal"
cd "$work" || fail "no work directory"
expect 0 "$(printf '%s\n' ALPHA ČRNA ĆEVAPI ĹŐőÇä)" "" "$DBDEL" -C 852 --list
history=$("$DBDEL" -C 852 --history | cut -f3-)
[ "$history" = "$(printf '3\tŽITO\tdone')" ] || fail "history: $history"
expect 0 "restored ŽITO (record 3)" "" env DBDEL_CODEPAGE=852 "$DBDEL" --undo --yes --verbose
same_file "$work/DBList" "$work/loaded" "DBList after the undo"
"$DBDEL" -C 852 --history --json | grep -q '"name": "ŽITO", "bytes": "a649544f"' || fail "history's JSON"
# A name with a letter the page lacks matches nothing, and says why.
expect 1 "" "dbdel: no entry in use named СКЛАД; code page 852 has no 'С'" "$DBDEL" -C 852 --remove СКЛАД -n
expect 0 "would remove СКЛАД (record 5)" "" "$DBDEL" -C 866 --remove СКЛАД -n
# Numbers that are no accepted code page.
accepted="(accepted: 437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869)"
try="Try 'dbdel --help' for more information."
expect 2 "" "$(printf "dbdel: invalid code page '999' %s\n%s" "$accepted" "$try")" "$DBDEL" --codepage 999 --list
expect 2 "" "$(printf "dbdel: invalid code page 'x' %s\n%s" "$accepted" "$try")" "$DBDEL" -C x
expect 2 "" "$(printf "dbdel: invalid DBDEL_CODEPAGE '12' %s\n%s" "$accepted" "$try")" env DBDEL_CODEPAGE=12 "$DBDEL"
pass
