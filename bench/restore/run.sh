#!/usr/bin/env bash
# Measures the restore of a card from the copies of a deletion that stopped at its write-back,
# against dd bs=128k conv=fsync writing the same copies into a folder of the same file system
# followed by cmp reading them back, best of ROUNDS rounds, each round on a fresh card of MIB MiB
# of real (not sparse) data from which one record of 64 blocks was being deleted.
# The restore checks the card against the copies, writes every copy back flushed, reads the card
# back from the device and removes the copies; dd and cmp do the writing and the reading only.
# With ZOPT_BENCH_BEFORE naming the zopt_bench of another build (an earlier commit), that build's
# restore is timed in the same rounds, on the same data, side by side.
# Usage: bench/restore/run.sh [MIB] [ROUNDS] [WORK_FOLDER]
# ZOPT_BENCH names the zopt_bench binary (default: build/bench/zopt_bench/zopt_bench).
set -euo pipefail
mib=${1:-1024}
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${ZOPT_BENCH:-$root/build/bench/zopt_bench/zopt_bench}
before=${ZOPT_BENCH_BEFORE:-}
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

# A fresh card, and the copies of a deletion that stopped at its write-back, the card emptied.
fresh() {
  rm -f "$card"/* "$temp"/* "$ddout"/*
  "$bench" make-dense-card "$card" "$mib" 1024 >/dev/null
  sync
}
# Times one build's restore: it makes the copies itself, then puts the card back.
restore_with() {
  local out
  out=$("$1" restore "$card" "$temp" 0)
  grep -q '^result: 1' <<<"$out" || { echo "$out"; echo "the restore failed ($1)" >&2; exit 1; }
  sed -n 's/^seconds: //p' <<<"$out"
}

ref= now_s= before_s=
for ((round = 0; round < rounds; round++)); do
  fresh
  for f in "$card"/zopt-h264_v1.dat*; do cp "$f" "$temp/"; done
  sync
  start=$(now)
  for f in "$temp"/zopt-h264_v1.dat*; do
    dd if="$f" of="$ddout/$(basename "$f")" bs=128k conv=fsync status=none
    cmp "$f" "$ddout/$(basename "$f")"
  done
  ref=$(least "$(elapsed "$start" "$(now)")" "$ref")
  fresh
  now_s=$(least "$(restore_with "$bench")" "$now_s")
  if [ -n "$before" ]; then
    fresh
    before_s=$(least "$(restore_with "$before")" "$before_s")
  fi
done
bytes=$((mib * 1048576))
echo "card: $mib MiB, best of $rounds rounds"
awk -v r="$ref" -v n="$now_s" -v p="$before_s" -v b="$bytes" 'BEGIN {
  printf "dd conv=fsync + cmp:   %8.3f s %6.0f MB/s\n", r, b / r / 1e6
  printf "restore:               %8.3f s %6.0f MB/s\n", n, b / n / 1e6
  if (p != "") printf "restore (before):      %8.3f s %6.0f MB/s\n", p, b / p / 1e6
  printf "ratio restore/dd+cmp:  %.2f\n", n / r
  if (p != "") printf "ratio restore/before:  %.2f\n", n / p
}'
