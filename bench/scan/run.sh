#!/usr/bin/env bash
# Times the card scan against a minimal pread loop over the same sparse card.
# Usage: bench/scan/run.sh [BUILD_DIR] [GIB] [CARD_FOLDER]
set -euo pipefail
build=${1:-build}
gib=${2:-16}
card=${3:-$(mktemp -d)}
bench="$build/bench/zopt_bench/zopt_bench"
[ -x "$bench" ] || { echo "build zopt_bench first ($bench)"; exit 1; }
trap '[ -z "${3:-}" ] && rm -rf "$card"' EXIT
"$bench" make-sparse-card "$card" "$gib" 8192 >/dev/null
size=$(du -b --apparent-size -s "$card" | cut -f1)
# A first pass of each fills the page cache with the headers, so both are timed warm.
"$bench" pread-loop "$card" >/dev/null
"$bench" scan "$card" >/dev/null
loop=$("$bench" pread-loop "$card")
scan=$("$bench" scan "$card")
loop_s=$(sed -n 's/^seconds: //p' <<<"$loop")
scan_s=$(sed -n 's/^seconds: //p' <<<"$scan")
rchar=$(sed -n 's/^rchar: //p' <<<"$scan")
echo "card: $gib GiB, $(sed -n 's/^files: //p' <<<"$scan") files, $(sed -n 's/^records: //p' <<<"$scan") records"
echo "pread loop: $loop_s s"
echo "scan:       $scan_s s"
awk -v s="$scan_s" -v l="$loop_s" -v r="$rchar" -v z="$size" \
  'BEGIN { printf "ratio scan/loop: %.2f\nrchar: %d bytes = %.4f %% of the card\n", s / l, r, 100 * r / z }'
