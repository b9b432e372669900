#!/usr/bin/env bash
# Runs every benchmark beside the terminal menus people use (dialog and
# whiptail, installed from Debian when missing) and prints one table of the
# figures, each beside its target.
#
#   bench/run_all.sh            ROUNDS=5 menu runs of each program (medians)
#   ROUNDS=9 bench/run_all.sh   more rounds, steadier CPU figures
#   BUILD=dir bench/run_all.sh  another build directory (default build-perf)
#
# What is measured, on an 80 x 28 pseudo-terminal with TERM=xterm-256color
# (the size at which both dialog and whiptail show all 20 names and their
# titles; dbdel's page is 80 x 25): a menu of 20 names, keys Down x5, Up x2,
# Esc, each key's bytes counted until the output settles and held against
# the fewest bytes that make the same change on the screen; Esc's delay,
# the peers' also with ESCDELAY=25; CPU from start to exit (wait4); CPU and
# wake-ups (voluntary context switches) over 5 s of waiting at the first
# screen; the same CPU from start to
# exit of dbdel built against the shared C++ runtime (DBDEL_STATIC_RUNTIME
# OFF, as distributions build it; in BUILD-shared); for DBLists of 10^3 to 10^7
# records the load per record (Google Benchmark, against a sequential read
# of the same file in 64 KiB blocks, page cache warm) and the whole
# program's peak memory (/usr/bin/time -v); the time from SIGTERM to the
# exit while a sparse 5 GB DBList loads (SIGNAL_RUNS=5 runs, the median);
# --remove '' on a valid header and 10^7 records of zeros (every one an
# entry in use under an empty name), its time and peak memory; the time from
# SIGTERM to the exit while a removal's close reads a 4 GiB list again (one
# entry in use, every other record deleted; warm and cold, SIGNAL_RUNS runs,
# under REREAD_DIR, kept for later runs, default build-perf/reread); one
# --remove-record N --yes on this machine's disk with its syncs and, the
# syncs made no-ops by an LD_PRELOAD shim, without, each with the journal and
# with --no-journal (21 runs each, taking turns, the medians); its fdatasyncs
# (strace) and its time beside one 15-byte write and one fdatasync of dd
# (bench/removal_syncs.sh); the
# journal's two lines for one removal in the process, with and without its
# syncs (Google Benchmark, medians of five); one --undo --yes of such a
# removal, with its syncs and without (21 runs each, the medians); --history of a journal of 10^5
# removals on the journal library, beside a read of the journal in 64 KiB
# blocks (Google Benchmark, medians of five), and by the whole program
# (--history, --json, --all, each the best of five) with its peak memory
# when it shows every removal and when it shows none; the whole program on
# journals of 10^6 removals beside `cat` of the journal (bench/journal_scale.sh:
# --undo whose newest line is the one taken back, with one in 1000 in DIR,
# and reading back the whole file; --history and --json all shown, one in
# 1000 shown; the best of five and the peak memory) and --undo --dry-run of
# 200 removals each keeping a 1 MiB list;
# and the start-up: the CPU of dbdel's first screen and Esc, and of
# dbdel --list, on the demo's six databases, each against a static program
# that takes the terminal raw, writes 400 bytes and reads a key, in turns on
# one pseudo-terminal (STARTUP_ROUNDS=21 rounds, the median ratio), with
# dbdel --list --codepage 852 beside --list, and the same of the shared C++
# runtime's build for reference; --list, --list --json and --remove NAME
# --dry-run on lists of 10^6 and 10^7 records all in use, beside dd bs=64k of
# the same file (each the best of five, page cache warm).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-perf}
rounds=${ROUNDS:-5}
idle_seconds=5

# --- tools
. "$root/scripts/deps.sh"
dbdel_need $dbdel_test_items dialog whiptail time benchmark strace

# --- build
echo "building in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DDBDEL_BENCH=ON -DDBDEL_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target dbdel pty_menu_bench bench_harness_check bench_list_files list_load_bench \
  signal_response_bench journal_history_bench journal_record_bench startup_floor startup_bench make_demo_data \
  reread_signal_bench no_sync_shim dbdel-files >/dev/null
cmake -S "$root" -B "$build-shared" -G Ninja -DDBDEL_STATIC_RUNTIME=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build-shared" --target dbdel >/dev/null
"$build/bench/bench_harness_check" >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Every run's journal of removals is the benchmark's own, never the user's.
export DBDEL_JOURNAL="$work/journal/journal"
harness="$build/bench/pty_menu_bench"
mkdir -p "$work/menu"
"$build/bench/bench_list_files" "$work/menu" 20

names="ALPHA BRAVO CHARLIE DELTA ECHO FOXTROT GOLF HOTEL INDIA JULIETT KILO LIMA MIKE NOVEMBER OSCAR PAPA QUEBEC ROMEO SIERRA TANGO"
items=()
for n in $names; do items+=("$n" ""); done
title="Delete Database Utility"
# The peers' box fills the terminal: at 28 rows both show every name and the title.
menu_rows=28

# run_menu PROGRAM OUT [harness options]: one run of a program of the three.
run_menu() {
  local program=$1 out=$2
  shift 2
  case $program in
    dialog) "$harness" --rows "$menu_rows" "$@" -- /usr/bin/dialog --menu "$title" "$menu_rows" 80 20 "${items[@]}" >"$out" 2>/dev/null ;;
    whiptail) "$harness" --rows "$menu_rows" "$@" -- /usr/bin/whiptail --menu "$title" "$menu_rows" 80 20 "${items[@]}" >"$out" 2>/dev/null ;;
    dbdel) "$harness" --rows "$menu_rows" --dir "$work/menu" "$@" -- "$build/dbdel" >"$out" 2>/dev/null ;;
    dbdel-shared) "$harness" --rows "$menu_rows" --dir "$work/menu" "$@" -- "$build-shared/dbdel" >"$out" 2>/dev/null ;;
  esac
}

# figure FILE NAME: the value of one figure in a harness output.
figure() { awk -v k="$2" '$1 == k { print $2; exit }' "$1"; }

# median FILES... NAME: the median of one figure over several outputs.
median() {
  local name=${!#}
  local files=("${@:1:$#-1}")
  for f in "${files[@]}"; do figure "$f" "$name"; done | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# --- the menu runs, the three programs taking turns
echo "menu runs: $rounds rounds" >&2
programs="dialog whiptail dbdel"
for r in $(seq "$rounds"); do
  for p in $programs dbdel-shared; do run_menu "$p" "$work/$p.$r.out"; done
  # The peers' Esc with the delay dbdel takes by default.
  for p in dialog whiptail; do run_menu "$p" "$work/$p.esc25.$r.out" --env ESCDELAY=25; done
done
run_menu dbdel "$work/dbdel.normal.out" --cursor-keys normal
run_menu dbdel "$work/dbdel.application.out" --cursor-keys application
echo "idle runs: ${idle_seconds} s each" >&2
for p in $programs; do run_menu "$p" "$work/$p.idle.out" --idle "$idle_seconds" --keys esc; done
# Two more idle runs of dbdel, for a median.
for r in 2 3; do run_menu dbdel "$work/dbdel.idle$r.out" --idle "$idle_seconds" --keys esc; done

# --- the scale runs: the whole program under /usr/bin/time -v
echo "scale runs" >&2
sizes="1000 10000 100000 1000000 10000000"
for n in $sizes; do
  mkdir -p "$work/scale$n"
  "$build/bench/bench_list_files" "$work/scale$n" "$n"
  "$harness" --dir "$work/scale$n" --first-quiet 1000 --keys esc -- \
    /usr/bin/time -v -o "$work/scale$n/time.txt" "$build/dbdel" >"$work/scale$n.out" 2>/dev/null
done
echo "load benchmark" >&2
# Interleaved at random, so that the load and the read of a size meet the
# same machine.
"$build/bench/list_load_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null >"$work/load.csv"
# --list of 10^6 records beside a sequential read of the same file in 64 KiB
# blocks, each the best of five runs with the page cache warm.
echo "script listing" >&2
best_ms() {
  local best="" t0 t1 ms i
  for i in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')
    best=$(awk -v a="$best" -v b="$ms" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}
list_dir="$work/scale1000000"
cat "$list_dir/DBList" >/dev/null
list_ms=$(best_ms "$build/dbdel" --list "$list_dir")
json_ms=$(best_ms "$build/dbdel" --list --json "$list_dir")
read_ms=$(best_ms dd if="$list_dir/DBList" of=/dev/null bs=64k)
# Lists of 10^6 and 10^7 records all in use (DB0000001...): --list, --json
# and --remove NAME --dry-run, each beside dd of the same file, best of five.
declare -A inuse_dd inuse_list inuse_json inuse_remove
for n in 1000000 10000000; do
  mkdir -p "$work/inuse$n"
  "$build/bench/bench_list_files" "$work/inuse$n" "$n" --all-in-use
  cat "$work/inuse$n/DBList" >/dev/null
  inuse_dd[$n]=$(best_ms dd if="$work/inuse$n/DBList" of=/dev/null bs=64k)
  inuse_list[$n]=$(best_ms "$build/dbdel" --list "$work/inuse$n")
  inuse_json[$n]=$(best_ms "$build/dbdel" --list --json "$work/inuse$n")
  inuse_remove[$n]=$(best_ms "$build/dbdel" --remove DB0000777 --dry-run "$work/inuse$n")
done
# The journal's history of 10^5 removals, on the journal library (medians of five).
echo "journal history" >&2
"$build/bench/journal_history_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/journal.csv"
echo "signal response" >&2
"$build/bench/signal_response_bench" --runs "${SIGNAL_RUNS:-5}" -- "$build/dbdel" >"$work/signal.out"
echo "a name shared by 10^7 records" >&2
mkdir -p "$work/zeros"
"$build/tools/dbdel-files" dblist "$work/zeros/DBList"
head -c 150000000 /dev/zero >>"$work/zeros/DBList"
/usr/bin/time -v -o "$work/zeros/time.txt" "$build/dbdel" --remove '' --yes "$work/zeros" >/dev/null 2>"$work/zeros/err" || true
zeros_s=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); print t[n] + (n > 1 ? 60 * t[n - 1] : 0) }' \
  "$work/zeros/time.txt")
zeros_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/zeros/time.txt")
zeros_message=$(stat -c %s "$work/zeros/err")
rm -rf "$work/zeros"
echo "SIGTERM during a removal's second reading of 4 GiB" >&2
reread_dir=${REREAD_DIR:-$build/reread}
mkdir -p "$reread_dir"
"$build/bench/reread_signal_bench" --dir "$reread_dir" --runs "${SIGNAL_RUNS:-5}" -- "$build/dbdel" >"$work/reread.out"
echo "one removal, with and without its syncs, with and without the journal" >&2
mkdir -p "$work/sync"
"$build/tools/dbdel-files" dblist "$work/sync/.list" ALPHA BRAVO CHARLIE
for f in with without with.nj without.nj; do : >"$work/sync.$f"; done
# one_removal_ms [ENV=VALUE...] [-- OPTION...]: the wall time of one
# --remove-record 2 --yes, in ms.
one_removal_ms() {
  local envs=(DBDEL_JOURNAL="$DBDEL_JOURNAL")
  while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  cp "$work/sync/.list" "$work/sync/DBList"
  sync "$work/sync/DBList"
  local t0 t1
  t0=$(date +%s%N)
  env "${envs[@]}" "$build/dbdel" --remove-record 2 --yes "$@" "$work/sync" >/dev/null 2>&1
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
}
no_sync=LD_PRELOAD="$build/bench/libno_sync_shim.so"
one_removal_ms >/dev/null  # the journal's directory made, outside the figures
for r in $(seq 21); do
  one_removal_ms >>"$work/sync.with"
  one_removal_ms "$no_sync" >>"$work/sync.without"
  one_removal_ms -- --no-journal >>"$work/sync.with.nj"
  one_removal_ms "$no_sync" -- --no-journal >>"$work/sync.without.nj"
done
# one_undo_ms [ENV=VALUE...]: the wall time of one --undo --yes of a
# --remove-record 2 --yes made just before it (in place), in ms.
one_undo_ms() {
  cp "$work/sync/.list" "$work/sync/DBList"
  sync "$work/sync/DBList"
  "$build/dbdel" --remove-record 2 --yes "$work/sync" >/dev/null 2>&1
  local t0 t1
  t0=$(date +%s%N)
  env DBDEL_JOURNAL="$DBDEL_JOURNAL" "$@" "$build/dbdel" --undo --yes "$work/sync" >/dev/null 2>&1
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
}
: >"$work/undo.with"
: >"$work/undo.without"
for r in $(seq 21); do
  one_undo_ms >>"$work/undo.with"
  one_undo_ms "$no_sync" >>"$work/undo.without"
done
median_of() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
undo_with=$(median_of "$work/undo.with")
undo_without=$(median_of "$work/undo.without")
sync_with=$(median_of "$work/sync.with")
sync_without=$(median_of "$work/sync.without")
sync_with_nj=$(median_of "$work/sync.with.nj")
sync_without_nj=$(median_of "$work/sync.without.nj")
echo "one removal's syncs, beside one write and one sync" >&2
"$root/bench/removal_syncs.sh" "$build/dbdel" "$build/tools/dbdel-files" >"$work/syncs.out"
echo "the journal's record of a removal, in the process" >&2
"$build/bench/journal_record_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/record.csv"
LD_PRELOAD="$build/bench/libno_sync_shim.so" "$build/bench/journal_record_bench" --benchmark_format=csv \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null >"$work/record-nosync.csv"
echo "--history of 10^5 removals, the whole program" >&2
history_dir="$work/history data"
mkdir -p "$history_dir" "$work/history other"
"$build/bench/journal_history_bench" --write-journal "$work/history.journal" "$(cd "$history_dir" && pwd -P)"
cat "$work/history.journal" >/dev/null
history_run_ms=$(DBDEL_JOURNAL="$work/history.journal" best_ms "$build/dbdel" --history "$history_dir")
history_run_json_ms=$(DBDEL_JOURNAL="$work/history.journal" best_ms "$build/dbdel" --history --json "$history_dir")
history_run_all_ms=$(DBDEL_JOURNAL="$work/history.journal" best_ms "$build/dbdel" --history --all)
# Peak memory with every removal shown, and with none (another directory).
peak_kib() {
  DBDEL_JOURNAL="$work/history.journal" /usr/bin/time -v -o "$work/history.time" "$build/dbdel" --history "$1" \
    >/dev/null 2>&1
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/history.time"
}
history_shown_kib=$(peak_kib "$history_dir")
history_none_kib=$(peak_kib "$work/history other")
history_lines=$(DBDEL_JOURNAL="$work/history.journal" "$build/dbdel" --history "$history_dir" | wc -l)
echo "the journal at 10^6 removals, the whole program" >&2
"$root/bench/journal_scale.sh" "$build" >"$work/scale.out"
echo "start-up" >&2
"$build/tools/make_demo_data" "$work/demo"
"$build/bench/startup_bench" --floor "$build/bench/startup_floor" --dbdel "$build/dbdel" --dir "$work/demo" \
  --rounds "${STARTUP_ROUNDS:-21}" >"$work/startup.out"
"$build/bench/startup_bench" --floor "$build/bench/startup_floor" --dbdel "$build-shared/dbdel" --dir "$work/demo" \
  --rounds "${STARTUP_ROUNDS:-21}" >"$work/startup-shared.out"

# --- the table
fmt() { awk -v v="$1" -v d="${2:-1}" 'BEGIN { if (v == "-" || v == "") print "-"; else printf "%.*f\n", d, v }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f\n", a / b }'; }
# le A B: "yes" when A <= B.
le() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-") print "?"; else print (a + 0 <= b + 0) ? "yes" : "NO" }'; }

runs() { local p=$1; local f=(); for r in $(seq "$rounds"); do f+=("$work/$p.$r.out"); done; echo "${f[@]}"; }
# shellcheck disable=SC2046
for p in $programs; do
  declare "first_$p=$(median $(runs "$p") first_screen.bytes)"
  declare "down_$p=$(median $(runs "$p") down.bytes_mean)"
  declare "downmax_$p=$(median $(runs "$p") down.bytes_max)"
  declare "up_$p=$(median $(runs "$p") up.bytes_mean)"
  declare "upmax_$p=$(median $(runs "$p") up.bytes_max)"
  declare "downfew_$p=$(median $(runs "$p") down.fewest_mean)"
  declare "upfew_$p=$(median $(runs "$p") up.fewest_mean)"
  declare "downratio_$p=$(median $(runs "$p") down.worst_ratio)"
  declare "upratio_$p=$(median $(runs "$p") up.worst_ratio)"
  declare "esc_$p=$(median $(runs "$p") last_key.acted_ms)"
  declare "cpu_$p=$(median $(runs "$p") cpu_ms)"
  declare "idle_$p=$(figure "$work/$p.idle.out" idle.cpu_ms)"
  declare "wakeups_$p=$(figure "$work/$p.idle.out" idle.wakeups)"
done
esc25_dialog=$(median $(for r in $(seq "$rounds"); do echo "$work/dialog.esc25.$r.out"; done) last_key.acted_ms)
esc25_whiptail=$(median $(for r in $(seq "$rounds"); do echo "$work/whiptail.esc25.$r.out"; done) last_key.acted_ms)
cpu_shared=$(median $(runs dbdel-shared) cpu_ms)
idle_dbdel=$(median "$work/dbdel.idle.out" "$work/dbdel.idle2.out" "$work/dbdel.idle3.out" idle.cpu_ms)
wakeups_dbdel=$(median "$work/dbdel.idle.out" "$work/dbdel.idle2.out" "$work/dbdel.idle3.out" idle.wakeups)

# Both forms of the cursor keys must move the highlight the same way as the
# form the program asked for.
cursors() { awk '$1 ~ /^key\.[0-9]+\.cursor$/ { printf "%s ", $2 }' "$1"; }
expected=$(cursors "$work/dbdel.1.out")
forms="yes"
for form in normal application; do
  [ "$(cursors "$work/dbdel.$form.out")" = "$expected" ] || forms="NO ($form)"
done
[ "$expected" = "8,26 8,44 8,62 10,8 10,26 10,8 8,62 1,1 " ] || forms="NO (the highlight went: $expected)"

line() { printf '%-44s %10s %10s %10s   %-28s %s\n' "$@"; }
echo
line "figure" "dialog" "whiptail" "dbdel" "target" "met"
line "--------------------------------------------" "----------" "----------" "----------" "----------------------------" "---"
line "first screen, bytes" "$first_dialog" "$first_whiptail" "$first_dbdel" \
  "<= 0.3 x whiptail = $(fmt "$(awk -v w="$first_whiptail" 'BEGIN { print 0.3 * w }')" 0)" \
  "$(le "$first_dbdel" "$(awk -v w="$first_whiptail" 'BEGIN { print 0.3 * w }')")"
line "  first screen / whiptail's" "$(ratio "$first_dialog" "$first_whiptail")" "1.00" \
  "$(ratio "$first_dbdel" "$first_whiptail")" "<= 0.30" ""
line "bytes per Down, mean (max)" "$(fmt "$down_dialog") ($downmax_dialog)" "$(fmt "$down_whiptail") ($downmax_whiptail)" \
  "$(fmt "$down_dbdel") ($downmax_dbdel)" "<= whiptail's mean" "$(le "$down_dbdel" "$down_whiptail")"
line "bytes per Up, mean (max)" "$(fmt "$up_dialog") ($upmax_dialog)" "$(fmt "$up_whiptail") ($upmax_whiptail)" \
  "$(fmt "$up_dbdel") ($upmax_dbdel)" "<= whiptail's mean" "$(le "$up_dbdel" "$up_whiptail")"
line "  fewest bytes per Down, mean" "$(fmt "$downfew_dialog")" "$(fmt "$downfew_whiptail")" "$(fmt "$downfew_dbdel")" \
  "(the cells that change)" ""
line "  fewest bytes per Up, mean" "$(fmt "$upfew_dialog")" "$(fmt "$upfew_whiptail")" "$(fmt "$upfew_dbdel")" "" ""
line "  bytes / fewest, worst Down" "$(fmt "$downratio_dialog" 2)" "$(fmt "$downratio_whiptail" 2)" \
  "$(fmt "$downratio_dbdel" 2)" "<= 1.2" "$(le "$downratio_dbdel" 1.2)"
line "  bytes / fewest, worst Up" "$(fmt "$upratio_dialog" 2)" "$(fmt "$upratio_whiptail" 2)" \
  "$(fmt "$upratio_dbdel" 2)" "<= 1.2" "$(le "$upratio_dbdel" 1.2)"
line "Esc acted on after, ms" "$(fmt "$esc_dialog")" "$(fmt "$esc_whiptail")" "$(fmt "$esc_dbdel")" "<= 50" \
  "$(le "$esc_dbdel" 50)"
line "  the peers with ESCDELAY=25, ms" "$(fmt "$esc25_dialog")" "$(fmt "$esc25_whiptail")" "" "(dbdel's default is 25)" ""
line "  cursor keys ESC [ B and ESC O B" "" "" "$forms" "both recognised" "$forms"
line "CPU start to exit, ms (median of $rounds)" "$(fmt "$cpu_dialog" 2)" "$(fmt "$cpu_whiptail" 2)" \
  "$(fmt "$cpu_dbdel" 2)" "<= whiptail's" "$(le "$cpu_dbdel" "$cpu_whiptail")"
line "  CPU / whiptail's" "$(ratio "$cpu_dialog" "$cpu_whiptail")" "1.00" "$(ratio "$cpu_dbdel" "$cpu_whiptail")" \
  "<= 1.00" ""
line "  shared C++ runtime (OFF), ms" "" "" "$(fmt "$cpu_shared" 2)" "(for reference)" ""
line "  shared / static (ON)" "" "" "$(ratio "$cpu_shared" "$cpu_dbdel")" "" ""
line "idle CPU over ${idle_seconds} s, ms" "$(fmt "$idle_dialog" 2)" "$(fmt "$idle_whiptail" 2)" \
  "$(fmt "$idle_dbdel" 2)" "<= 10" "$(le "$idle_dbdel" 10)"
line "idle wake-ups over ${idle_seconds} s" "$(fmt "$wakeups_dialog" 0)" "$(fmt "$wakeups_whiptail" 0)" \
  "$(fmt "$wakeups_dbdel" 0)" "0" "$(le "$wakeups_dbdel" 0)"

# The load: per record, LoadList against the bare loop.
per_record() { awk -F, -v n="\"$1/$2_median\"" '$1 == n { printf "%.3f\n", $11 * 1e9 }' "$work/load.csv"; }
echo
printf '%-10s %16s %16s %8s %12s %14s\n' "records" "LoadList ns/rec" "64K read ns/rec" "ratio" "load ms" "peak RSS KiB"
printf '%-10s %16s %16s %8s %12s %14s\n' "----------" "----------------" "----------------" "--------" "------------" "--------------"
rss_min=""
rss_max=""
ratio_max=0
ratio_min=""
rec_min=""
rec_max=""
bare_min=""
bare_max=""
extra_min=""
extra_max=""
for n in $sizes; do
  load=$(per_record BM_LoadList "$n")
  bare=$(per_record BM_SequentialRead "$n")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/scale$n/time.txt")
  r=$(ratio "$load" "$bare")
  printf '%-10s %16s %16s %8s %12s %14s\n' "$n" "$load" "$bare" "$r" \
    "$(awk -v p="$load" -v n="$n" 'BEGIN { printf "%.2f", p * n / 1e6 }')" "$rss"
  ratio_max=$(awk -v a="$ratio_max" -v b="$r" 'BEGIN { print (b > a) ? b : a }')
  ratio_min=$(awk -v a="$ratio_min" -v b="$r" 'BEGIN { print (a == "" || b < a) ? b : a }')
  bare_min=$(awk -v a="$bare_min" -v b="$bare" 'BEGIN { print (a == "" || b < a) ? b : a }')
  bare_max=$(awk -v a="$bare_max" -v b="$bare" 'BEGIN { print (a == "" || b > a) ? b : a }')
  rec_min=$(awk -v a="$rec_min" -v b="$load" 'BEGIN { print (a == "" || b < a) ? b : a }')
  rec_max=$(awk -v a="$rec_max" -v b="$load" 'BEGIN { print (a == "" || b > a) ? b : a }')
  extra=$(awk -v a="$load" -v b="$bare" 'BEGIN { printf "%.3f", a - b }')
  extra_min=$(awk -v a="$extra_min" -v b="$extra" 'BEGIN { print (a == "" || b < a) ? b : a }')
  extra_max=$(awk -v a="$extra_max" -v b="$extra" 'BEGIN { print (a == "" || b > a) ? b : a }')
  rss_min=$(awk -v a="$rss_min" -v b="$rss" 'BEGIN { print (a == "" || b < a) ? b : a }')
  rss_max=$(awk -v a="$rss_max" -v b="$rss" 'BEGIN { print (a == "" || b > a) ? b : a }')
done
echo
line "load per record / 64 KiB read, worst" "" "" "$ratio_max" "<= 2" "$(le "$ratio_max" 2)"
# The read itself costs more per record once the file outgrows the caches,
# so the load is linear when it keeps its ratio to the read at every size.
line "load / read, largest ratio / smallest" "" "" "$(ratio "$ratio_max" "$ratio_min")" "linear: <= 1.5" \
  "$(le "$(ratio "$ratio_max" "$ratio_min")" 1.5)"
line "  per record, largest / smallest: load" "" "" "$(ratio "$rec_max" "$rec_min")" \
  "read: $(ratio "$bare_max" "$bare_min")" ""
# What the load costs beyond the read, per record: the scan of the records
# and, at the smallest sizes, the calls each load makes once.
line "  load - read per record, ns: least, most" "" "" "$extra_min, $extra_max" "" ""
line "peak RSS spread 10^3..10^7, KiB" "" "" "$((rss_max - rss_min))" "<= 1024" "$(le "$((rss_max - rss_min))" 1024)"
signal_ms=$(figure "$work/signal.out" signal_to_exit.ms_median)
line "SIGTERM during a 5 GB load to exit, ms" "" "" "$(fmt "$signal_ms") (max $(fmt "$(figure "$work/signal.out" \
  signal_to_exit.ms_max)"))" "<= 100" "$(le "$signal_ms" 100)"
line "  its exit status; DBList unchanged" "" "" "$(figure "$work/signal.out" exit_status); \
$(figure "$work/signal.out" dblist_unchanged)" "143; yes" ""
line "  the whole load, ms; signal during it" "" "" "$(fmt "$(figure "$work/signal.out" load.ms)" 0); \
$(figure "$work/signal.out" signal_during_load)" "(for reference); yes" ""
line "--list of 10^6 records, ms" "" "" "$list_ms" "" ""
line "  64 KiB sequential read of it, ms" "" "" "$read_ms" "" ""
line "  --list / read" "" "" "$(ratio "$list_ms" "$read_ms")" "<= 3" "$(le "$(ratio "$list_ms" "$read_ms")" 3)"
line "  --list --json / read" "" "" "$(ratio "$json_ms" "$read_ms")" "" ""
for n in 1000000 10000000; do
  dd_ms=${inuse_dd[$n]}
  line "--list, 10^$((${#n} - 1)) all in use, ms; dd bs=64k" "" "" "${inuse_list[$n]}; $dd_ms" "" ""
  r=$(ratio "${inuse_list[$n]}" "$dd_ms")
  line "  --list / dd" "" "" "$r" "<= 3" "$(le "$r" 3)"
  r=$(ratio "${inuse_json[$n]}" "$dd_ms")
  line "  --list --json, ms; / dd" "" "" "${inuse_json[$n]}; $r" "<= 5" "$(le "$r" 5)"
  r=$(ratio "${inuse_remove[$n]}" "$dd_ms")
  line "  --remove NAME --dry-run, ms; / dd" "" "" "${inuse_remove[$n]}; $r" "<= 2" "$(le "$r" 2)"
done
line "--remove '' on 10^7 records of zeros, s" "" "" "$zeros_s" "<= 1" "$(le "$zeros_s" 1)"
line "  its peak memory, KiB; message, bytes" "" "" "$zeros_kib; $zeros_message" "<= 8192; < 1024" \
  "$(le "$zeros_kib" 8192)"
line "SIGTERM in a close's 4 GiB re-read, warm, ms" "" "" "$(fmt "$(figure "$work/reread.out" warm.ms_median)" 2) \
(max $(fmt "$(figure "$work/reread.out" warm.ms_max)" 2))" "<= 100" "$(le "$(figure "$work/reread.out" warm.ms_max)" 100)"
line "  the same, cold, ms" "" "" "$(fmt "$(figure "$work/reread.out" cold.ms_median)" 2) \
(max $(fmt "$(figure "$work/reread.out" cold.ms_max)" 2))" "<= 100" "$(le "$(figure "$work/reread.out" cold.ms_max)" 100)"
line "  exit status; removed, not erased" "" "" "$(figure "$work/reread.out" warm.exit_status); \
$(figure "$work/reread.out" warm.removed_not_erased)" "143; yes" ""
line "  a whole removal of that list, ms" "" "" "$(figure "$work/reread.out" whole_removal.ms)" "(for reference)" ""
line "--remove-record N --yes, with syncs, ms" "" "" "$(fmt "$sync_with" 2)" "(this disk)" ""
line "  the same, syncs made no-ops, ms" "" "" "$(fmt "$sync_without" 2)" "(before the syncs)" ""
line "  --no-journal, with syncs; without, ms" "" "" "$(fmt "$sync_with_nj" 2); $(fmt "$sync_without_nj" 2)" "" ""
journal_adds=$(awk -v a="$sync_without" -v b="$sync_without_nj" 'BEGIN { printf "%.2f", a - b }')
line "  what the journal adds, with its syncs, ms" "" "" \
  "$(awk -v a="$sync_with" -v b="$sync_with_nj" 'BEGIN { printf "%.2f", a - b }')" "(this disk: 2 syncs more)" ""
line "  what the journal adds beside the syncs, ms" "" "" "$journal_adds" "<= 1" "$(le "$journal_adds" 1)"
syncs_of() { awk -v n="$1" '$1 == n { print $2 }' "$work/syncs.out"; }
line "  fdatasyncs of one removal inside a sector" "" "" "$(syncs_of syncs); $(syncs_of syncs_no_journal) without the journal" \
  "2" "$(le "$(syncs_of syncs)" 2)"
line "  one write + one fdatasync (dd), ms; removal" "" "" "$(syncs_of floor_ms); $(syncs_of removal_ms)" "(this disk)" ""
line "  removal / that floor" "" "" "$(syncs_of ratio)" "<= 2.2" "$(le "$(syncs_of ratio)" 2.2)"
line "--undo --yes of one removal, with syncs, ms" "" "" "$(fmt "$undo_with" 2)" "(this disk)" ""
line "  the same, syncs made no-ops, ms" "" "" "$(fmt "$undo_without" 2)" "" ""
# The journal's two lines for one removal, in the process (medians of five, in ms).
record_ms() { awk -F, -v n="\"BM_RecordRemoval/$1_median\"" '$1 == n { printf "%.3f\n", $3 / 1000 }' "$2"; }
record_plain=$(record_ms 0 "$work/record-nosync.csv")
line "  the journal's lines alone, in the process, ms" "" "" "$record_plain" "<= 1" "$(le "$record_plain" 1)"
line "    the same with its syncs, ms" "" "" "$(record_ms 0 "$work/record.csv")" "(this disk)" ""
line "    keeping a 1 MiB list, without; with syncs, ms" "" "" \
  "$(record_ms '1048576/iterations:50' "$work/record-nosync.csv"); $(record_ms '1048576/iterations:50' "$work/record.csv")" \
  "(the rare worst)" ""

# The journal: its median times in ms.
journal_ms() { awk -F, -v n="\"$1_median\"" '$1 == n { printf "%.1f\n", $3 }' "$work/journal.csv"; }
history_ms=$(journal_ms BM_History/0)
history_json_ms=$(journal_ms BM_History/1)
journal_read_ms=$(journal_ms BM_ReadJournal)
line "--history of 10^5 removals (library), ms" "" "" "$history_ms" "<= 200 (the whole --history)" \
  "$(le "$history_ms" 200)"
line "  --history --json, ms" "" "" "$history_json_ms" "<= 200" "$(le "$history_json_ms" 200)"
line "  64 KiB read of its 43 MB, ms; library's share" "" "" \
  "$journal_read_ms; $(awk -v h="$history_ms" -v r="$journal_read_ms" 'BEGIN { if (h > 0) printf "%.0f%%", 100 * (h - r) / h }')" \
  "" ""
line "  --undo's choice over it, ms" "" "" "$(journal_ms BM_UndoChoice)" "" ""
line "dbdel --history of 10^5 removals, ms (best of 5)" "" "" "$history_run_ms" "<= 200" "$(le "$history_run_ms" 200)"
line "  --history --json; --history --all, ms" "" "" "$history_run_json_ms; $history_run_all_ms" "<= 200" \
  "$(le "$history_run_json_ms" 200)"
line "  peak memory, KiB: all $history_lines shown; none" "" "" "$history_shown_kib; $history_none_kib" \
  "(grows with the lines shown)" ""
# The journal at 10^6 removals: "name ms peak_mib" lines.
scale() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$work/scale.out"; }
scale_cat=$(scale cat 2)
scale_cat_all=$(scale cat_all 2)
two_cat=$(awk -v c="$scale_cat" 'BEGIN { print 2 * c }')
five_cat=$(awk -v c="$scale_cat_all" 'BEGIN { print 5 * c }')
line "journal of 10^6 removals: cat, ms; MiB" "" "" "$scale_cat; $(scale cat 3)" "(the floor)" ""
line "  --undo, the newest taken back, ms; MiB" "" "" "$(scale undo_newest 2); $(scale undo_newest 3)" \
  "<= 10; <= 8" "$(le "$(scale undo_newest 2)" 10) $(le "$(scale undo_newest 3)" 8)"
line "  --undo, 1 in 1000 in DIR, ms; MiB" "" "" "$(scale undo_1in1000 2); $(scale undo_1in1000 3)" \
  "<= 2 x cat = $(fmt "$two_cat"); <= 8" "$(le "$(scale undo_1in1000 2)" "$two_cat") $(le "$(scale undo_1in1000 3)" 8)"
line "  --undo, 1 in 1000, all undone (reads all)" "" "" \
  "$(scale undo_1in1000_undone 2); $(scale undo_1in1000_undone 3)" "<= 2 x cat = $(fmt "$two_cat"); <= 8" \
  "$(le "$(scale undo_1in1000_undone 2)" "$two_cat") $(le "$(scale undo_1in1000_undone 3)" 8)"
line "  --history, all shown, ms; MiB" "" "" "$(scale history_all 2); $(scale history_all 3)" \
  "<= 5 x cat = $(fmt "$five_cat"); <= 8" "$(le "$(scale history_all 2)" "$five_cat") $(le "$(scale history_all 3)" 8)"
line "  --history --json, all shown, ms; MiB" "" "" "$(scale history_all_json 2); $(scale history_all_json 3)" \
  "<= 5 x cat = $(fmt "$five_cat"); <= 8" \
  "$(le "$(scale history_all_json 2)" "$five_cat") $(le "$(scale history_all_json 3)" 8)"
line "  --history, 1 in 1000 shown; none, ms" "" "" "$(scale history_1in1000 2); $(scale history_none 2)" \
  "(peak <= 8 MiB)" "$(le "$(scale history_1in1000 3)" 8) $(le "$(scale history_none 3)" 8)"
line "--undo --dry-run, 200 x 1 MiB lists, ms; MiB" "" "" "$(scale undo_kept_200 2); $(scale undo_kept_200 3)" \
  "(--history: $(scale history_kept_200 3) MiB)" ""
startup_rounds=$(figure "$work/startup.out" startup.rounds)
line "start-up, CPU ms: floor; first screen; --list" "" "" \
  "$(fmt "$(figure "$work/startup.out" floor.cpu_ms)" 2); $(fmt "$(figure "$work/startup.out" dbdel.cpu_ms)" 2); \
$(fmt "$(figure "$work/startup.out" list.cpu_ms)" 2)" "(for reference)" ""
line "  first screen and Esc / floor, median of $startup_rounds" "" "" \
  "$(fmt "$(figure "$work/startup.out" dbdel.ratio)" 2)" "<= 2.0" "$(le "$(figure "$work/startup.out" dbdel.ratio)" 2.0)"
line "  --list / floor, median of $startup_rounds" "" "" "$(fmt "$(figure "$work/startup.out" list.ratio)" 2)" \
  "<= 1.5" "$(le "$(figure "$work/startup.out" list.ratio)" 1.5)"
line "  --list --codepage 852 / --list, median of $startup_rounds" "" "" \
  "$(fmt "$(figure "$work/startup.out" list852.over_list)" 2)" "(the table from iconv)" ""
line "  shared C++ runtime: first screen; --list" "" "" "$(fmt "$(figure "$work/startup-shared.out" dbdel.ratio)" 2); \
$(fmt "$(figure "$work/startup-shared.out" list.ratio)" 2)" "(for reference)" ""
