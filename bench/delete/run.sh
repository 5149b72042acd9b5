#!/usr/bin/env bash
# Times the deletion of one record from a card of about 1 GB of real (not sparse) data against
# dd bs=128k copying the same data files, page cache warm, in one run, and prints the ratios.
# The deletion copies the whole set out, flushes it, then writes the kept records back and
# flushes them: it moves about twice the card's bytes and waits for the device twice. dd is timed
# plain and with conv=fsync (one copy, flushed), the fair partner of one half of the deletion.
# Usage: bench/delete/run.sh [MIB] [WORK_FOLDER]
# ZOPT_BENCH names the zopt_bench binary (default: build/bench/zopt_bench/zopt_bench).
set -euo pipefail
mib=${1:-1024}
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${ZOPT_BENCH:-$root/build/bench/zopt_bench/zopt_bench}
[ -x "$bench" ] || { echo "no zopt_bench at $bench (build first or set ZOPT_BENCH)" >&2; exit 1; }
work=${2:-$(mktemp -d)}
trap '[ -z "${2:-}" ] && rm -rf "$work"' EXIT
card=$work/card
temp=$work/temp
ddout=$work/dd
mkdir -p "$card" "$temp" "$ddout"

"$bench" make-dense-card "$card" "$mib" 1024 >/dev/null
sync
cat "$card"/zopt-h264_v1.dat* >/dev/null  # warm the page cache
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", b - a}'; }

# dd of every data file into another folder of the same file system, as the copy-out does.
copy_with_dd() {
  for f in "$card"/zopt-h264_v1.dat*; do
    dd if="$f" of="$ddout/$(basename "$f")" bs=128k "$@" status=none
  done
}
start=$(now); copy_with_dd; dd_plain=$(elapsed "$start" "$(now)")
rm -f "$ddout"/*; sync
start=$(now); copy_with_dd conv=fsync; dd_fsync=$(elapsed "$start" "$(now)")
rm -f "$ddout"/*; sync

out=$("$bench" delete "$card" "$temp" 0)
echo "$out" | grep -E '^(result|code|progress|rchar|wchar|copies)'
del=$(sed -n 's/^seconds: //p' <<<"$out")
bytes=$((mib * 1048576))
echo "card: $mib MiB"
echo "dd bs=128k seconds: $dd_plain"
echo "dd bs=128k conv=fsync seconds: $dd_fsync"
echo "delete seconds: $del"
awk -v d="$del" -v p="$dd_plain" -v f="$dd_fsync" -v b="$bytes" 'BEGIN {
  printf "delete MB/s of card: %.0f; dd MB/s: %.0f plain, %.0f with fsync\n", b / d / 1e6, b / p / 1e6, b / f / 1e6
  printf "speed ratio delete/dd (plain): %.2f\n", p / d
  printf "speed ratio delete/dd (conv=fsync): %.2f\n", f / d
}'
grep -q '^result: 1' <<<"$out" || { echo "the deletion failed" >&2; exit 1; }
