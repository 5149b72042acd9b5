#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a bounded time each: run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
dir=$1
seconds=$2
found=0
for fuzzer in "$dir"/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  found=1
  name=$(basename "$fuzzer")
  corpus="$(realpath -m "$dir/corpus/$name")"
  mkdir -p "$corpus"
  echo "-- $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 "$corpus" >"$dir/$name.log" 2>&1 || {
    tail -n 60 "$dir/$name.log"
    echo "fuzzer $name failed"
    exit 1
  }
done
[ "$found" = 1 ] || echo "no fuzzers built yet"
