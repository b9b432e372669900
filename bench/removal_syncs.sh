#!/usr/bin/env bash
# removal_syncs.sh DBDEL DBDEL-FILES [ROUNDS]: one `--remove-record 2 --yes`
# of a three-entry DBList (its record inside the first sector) on this
# machine's disk, beside its floor: one 15-byte write and one fdatasync of
# the same place (dd conv=fdatasync, a process started too). Prints, a
# figure a line ("name value"): the syncs the removal makes (fdatasync and
# fsync, counted by strace), the median wall time of ROUNDS removals (21 by
# default) with the journal and without (--no-journal), the floor's, and
# the removal over the floor. The journal is a scratch one of its own.
set -euo pipefail
dbdel=$1
files=$2
rounds=${3:-21}
work=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-syncs-XXXXXX")
trap 'rm -rf "$work"' EXIT
export DBDEL_JOURNAL="$work/journal/journal"
mkdir -p "$work/list"
"$files" dblist "$work/list/.list" ALPHA BRAVO CHARLIE
# The record as the removal leaves it: 15 bytes, the floor's write.
head -c 15 "$work/list/.list" >"$work/record"

fresh() {
  cp "$work/list/.list" "$work/list/DBList"
  sync "$work/list/DBList"
}
# ms COMMAND...: the wall time of one run of the command, in ms.
ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
}
median_of() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

fresh
"$dbdel" --remove-record 2 --yes "$work/list" >/dev/null 2>&1  # the journal's folder made, outside the figures
fresh
strace -f -qq -e trace=fdatasync,fsync -o "$work/strace" "$dbdel" --remove-record 2 --yes "$work/list" >/dev/null 2>&1
echo "syncs $(grep -c -E 'f(data)?sync\(' "$work/strace")"
fresh
strace -f -qq -e trace=fdatasync,fsync -o "$work/strace" "$dbdel" --remove-record 2 --yes --no-journal "$work/list" \
  >/dev/null 2>&1
echo "syncs_no_journal $(grep -c -E 'f(data)?sync\(' "$work/strace")"

: >"$work/with"
: >"$work/without"
: >"$work/floor"
for _ in $(seq "$rounds"); do
  fresh
  ms "$dbdel" --remove-record 2 --yes "$work/list" >>"$work/with"
  fresh
  ms "$dbdel" --remove-record 2 --yes --no-journal "$work/list" >>"$work/without"
  fresh
  ms dd if="$work/record" of="$work/list/DBList" bs=15 count=1 seek=2 conv=notrunc,fdatasync status=none \
    >>"$work/floor"
done
with=$(median_of "$work/with")
floor=$(median_of "$work/floor")
echo "removal_ms $with"
echo "removal_no_journal_ms $(median_of "$work/without")"
echo "floor_ms $floor"
echo "ratio $(awk -v a="$with" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')"
