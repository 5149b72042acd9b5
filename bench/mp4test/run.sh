#!/usr/bin/env bash
# Times the MP4 integrity test of FILE against cksum of the same file, page cache warmed, and
# prints the ratio (best of ROUNDS runs of each, alternating): run.sh FILE [ROUNDS]
# Both sides are timed as whole processes, start to exit, so that each pays for its start-up and
# its opening of the file alike. The bytes the test read (rchar) are shown against the file's size.
# ZOPT_BENCH names the zopt_bench binary (default: build/bench/zopt_bench/zopt_bench).
set -euo pipefail
file=${1:?usage: run.sh FILE [ROUNDS]}
rounds=${2:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${ZOPT_BENCH:-$root/build/bench/zopt_bench/zopt_bench}
[ -x "$bench" ] || { echo "no zopt_bench at $bench (build first or set ZOPT_BENCH)" >&2; exit 1; }
[ -f "$file" ] || { echo "no file $file" >&2; exit 1; }
command -v cksum >/dev/null || { echo "cksum not found" >&2; exit 1; }

cat "$file" >/dev/null  # warm the page cache
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", b - a}'; }
min() { awk -v x="$1" -v y="${2:-$1}" 'BEGIN {print (x < y ? x : y)}'; }
best_test=
best_cksum=
for ((i = 0; i < rounds; i++)); do
  start=$(now)
  out=$("$bench" test "$file")
  best_test=$(min "$(elapsed "$start" "$(now)")" "$best_test")
  result=$(awk '/^result:/ {print $2}' <<<"$out")
  start=$(now)
  cksum "$file" >/dev/null
  best_cksum=$(min "$(elapsed "$start" "$(now)")" "$best_cksum")
done
bytes=$(stat -c %s "$file")
rchar=$(awk '/^rchar:/ {print $2}' <<<"$out")
echo "$out" | grep -E '^(result|rchar|wchar):'
echo "bytes: $bytes"
awk -v r="$rchar" -v b="$bytes" 'BEGIN {printf "rchar / bytes: %.3f\n", r / b}'
echo "test seconds (process): $best_test"
echo "cksum seconds (process): $best_cksum"
awk -v t="$best_test" -v c="$best_cksum" 'BEGIN {printf "ratio: %.2f\n", t / c}'
[ "$result" = 0 ] || { echo "the file did not test intact" >&2; exit 1; }
