#!/usr/bin/env bash
# Times the deletion of one record from a card of about 1 GB of real (not sparse) data against
# dd bs=128k copying the same data files, page cache warm, in one run, and prints the ratios.
# The deletion copies the whole set out, flushes it, then writes the kept records back and
# flushes them: it moves about twice the card's bytes and waits for the device twice. dd is timed
# plain and with conv=fsync (one copy, flushed), the fair partner of one half of the deletion.
# "bytes moved" counts what the deletion copies (the whole set out, the kept records back) against
# the bytes dd copies. Best of ROUNDS rounds, each on a fresh card.
# Usage: bench/delete/run.sh [MIB] [ROUNDS] [WORK_FOLDER]
# ZOPT_BENCH names the zopt_bench binary (default: build/bench/zopt_bench/zopt_bench).
set -euo pipefail
mib=${1:-1024}
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${ZOPT_BENCH:-$root/build/bench/zopt_bench/zopt_bench}
[ -x "$bench" ] || { echo "no zopt_bench at $bench (build first or set ZOPT_BENCH)" >&2; exit 1; }
rounds=${2:-3}
work=${3:-$(mktemp -d)}
trap '[ -z "${3:-}" ] && rm -rf "$work"' EXIT
card=$work/card
temp=$work/temp
ddout=$work/dd
mkdir -p "$card" "$temp" "$ddout"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", b - a}'; }
least() { awk -v x="$1" -v y="${2:-$1}" 'BEGIN {print (x < y ? x : y)}'; }

# dd of every data file into another folder of the same file system, as the copy-out does.
copy_with_dd() {
  for f in "$card"/zopt-h264_v1.dat*; do
    dd if="$f" of="$ddout/$(basename "$f")" bs=128k "$@" status=none
  done
}
dd_plain=
dd_fsync=
del=
for ((round = 0; round < rounds; round++)); do
  rm -f "$card"/* "$temp"/* "$ddout"/*
  "$bench" make-dense-card "$card" "$mib" 1024 >/dev/null
  sync
  cat "$card"/zopt-h264_v1.dat* >/dev/null  # warm the page cache
  start=$(now); copy_with_dd; dd_plain=$(least "$(elapsed "$start" "$(now)")" "$dd_plain")
  rm -f "$ddout"/*; sync
  start=$(now); copy_with_dd conv=fsync; dd_fsync=$(least "$(elapsed "$start" "$(now)")" "$dd_fsync")
  rm -f "$ddout"/*; sync
  out=$("$bench" delete "$card" "$temp" 0)
  grep -q '^result: 1' <<<"$out" || { echo "$out"; echo "the deletion failed" >&2; exit 1; }
  del=$(least "$(sed -n 's/^seconds: //p' <<<"$out")" "$del")
done
echo "$out" | grep -E '^(result|code|progress|rchar|wchar)'
bytes=$((mib * 1048576))
echo "card: $mib MiB"
echo "dd bs=128k seconds: $dd_plain"
echo "dd bs=128k conv=fsync seconds: $dd_fsync"
echo "delete seconds: $del"
# One record of 64 blocks is removed; the rest is copied back.
moved=$((2 * bytes - 64 * 131072))
awk -v d="$del" -v p="$dd_plain" -v f="$dd_fsync" -v b="$bytes" -v m="$moved" 'BEGIN {
  printf "delete: %.0f MB/s of card, %.0f MB/s moved; dd: %.0f MB/s plain, %.0f MB/s with fsync\n", b / d / 1e6, m / d / 1e6, b / p / 1e6, b / f / 1e6
  printf "time ratio dd/delete (plain): %.2f\n", p / d
  printf "time ratio dd/delete (conv=fsync): %.2f\n", f / d
  printf "speed ratio bytes moved per second, delete/dd (plain): %.2f\n", (m / d) / (b / p)
  printf "speed ratio bytes moved per second, delete/dd (conv=fsync): %.2f\n", (m / d) / (b / f)
}'
