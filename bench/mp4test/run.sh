#!/usr/bin/env bash
# Times the MP4 integrity test of FILE against cksum of the same file, page cache warmed, and
# prints the ratio (best of ROUNDS runs of each, alternating): run.sh FILE [ROUNDS]
# ZOPT_BENCH names the zopt_bench binary (default: build/bench/zopt_bench/zopt_bench).
set -euo pipefail
file=${1:?usage: run.sh FILE [ROUNDS]}
rounds=${2:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${ZOPT_BENCH:-$root/build/bench/zopt_bench/zopt_bench}
[ -x "$bench" ] || { echo "no zopt_bench at $bench (build first or set ZOPT_BENCH)" >&2; exit 1; }
[ -f "$file" ] || { echo "no file $file" >&2; exit 1; }

cat "$file" >/dev/null  # warm the page cache
now() { date +%s.%N; }
best_test=
best_cksum=
for ((i = 0; i < rounds; i++)); do
  out=$("$bench" test "$file")
  t=$(awk '/^seconds:/ {print $2}' <<<"$out")
  result=$(awk '/^result:/ {print $2}' <<<"$out")
  start=$(now)
  cksum "$file" >/dev/null
  c=$(awk -v a="$start" -v b="$(now)" 'BEGIN {printf "%.6f", b - a}')
  best_test=$(awk -v x="$t" -v y="${best_test:-$t}" 'BEGIN {print (x < y ? x : y)}')
  best_cksum=$(awk -v x="$c" -v y="${best_cksum:-$c}" 'BEGIN {print (x < y ? x : y)}')
done
echo "$out" | grep -E '^(result|rchar|wchar):'
echo "bytes: $(stat -c %s "$file")"
echo "test seconds: $best_test"
echo "cksum seconds: $best_cksum"
awk -v t="$best_test" -v c="$best_cksum" 'BEGIN {printf "ratio: %.2f\n", t / c}'
[ "$result" = 0 ] || { echo "the file did not test intact" >&2; exit 1; }
