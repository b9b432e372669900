# In a locale that is not UTF-8 no byte of 80h or above reaches the
# terminal: box lines come through the terminal's line-drawing set, other
# glyphs as their nearest ASCII.
. "$(dirname "$0")/lib.sh"

write_control
dblist "$work/DBList" --record-size 16 ALPHA
start_dbdel LC_ALL=C LANG=C
wait_for 18 30 "Zazer Eruzav Error"
# tmux shows a line-drawing cell as its letter, marked by the shift to the set.
text_at 18 5 "lqqqq" || fail "the frame: $(row 18)"
case "$(screen -e | sed -n 18p)" in
  *$'\016'lqqqq*) ;;
  *) fail "the frame is not in the line-drawing set" ;;
esac
keys Enter
[ "$(wait_end)" = 0 ] || fail "exit status"
sleep 0.2
LC_ALL=C grep -q '[^ -~[:cntrl:]]' "$work/.output" && fail "bytes of 80h or above were sent"
[ -s "$work/.output" ] || fail "no output recorded"
pass
