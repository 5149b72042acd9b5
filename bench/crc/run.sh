#!/usr/bin/env bash
# Times `zopt_bench crc` against GNU cksum on the same 1 GB file, read from a warm page cache.
# cksum uses the same polynomial (not reflected) but also feeds in the file length, so the two
# values differ; only the times are compared. The time of reading the file alone (dd bs=1M into
# /dev/null, the same reads as zopt_bench crc) is the floor that no checksum can go below. All three
# are timed as whole processes, start to exit, so that none is spared its start-up.
# Usage: bench/crc/run.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${1:-build}/bench/zopt_bench/zopt_bench
[ -x "$bench" ] || { echo "no $bench: build first (bash scripts/build.sh build)" >&2; exit 1; }
command -v cksum >/dev/null || { echo "cksum not found" >&2; exit 1; }

file=$(mktemp /tmp/zopt-crc-bench.XXXXXX)
trap 'rm -f "$file"' EXIT
head -c 1000000000 /dev/urandom >"$file"
cat "$file" >/dev/null  # warm the page cache

start=$(date +%s.%N)
ours_out=$("$bench" crc "$file")
end=$(date +%s.%N)
ours=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}')
start=$(date +%s.%N)
cksum_out=$(cksum "$file")
end=$(date +%s.%N)
theirs=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}')
start=$(date +%s.%N)
dd if="$file" of=/dev/null bs=1M status=none
end=$(date +%s.%N)
read_only=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}')

echo "$ours_out"
echo "cksum: ${cksum_out%% *} (length included, not comparable)"
awk -v o="$ours" -v t="$theirs" -v r="$read_only" 'BEGIN {
    printf "zopt_bench crc: %.3f s, %.0f MB/s\n", o, 1000 / o
    printf "cksum:          %.3f s, %.0f MB/s\n", t, 1000 / t
    printf "reading alone:  %.3f s, %.0f MB/s\n", r, 1000 / r
    printf "ratio (cksum time / ours): %.2f\n", t / o
}'
