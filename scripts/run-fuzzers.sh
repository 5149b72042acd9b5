#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build side by side, each for a bounded time:
# run-fuzzers.sh BUILD_DIR SECONDS. Prints one line per fuzzer ("-- NAME passed" or
# "-- NAME FAILED" with the end of its log) and fails when any fuzzer found a fault.
set -uo pipefail
dir=$1
seconds=$2
names=()
pids=()
for fuzzer in "$dir"/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] && [ -f "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="$(realpath -m "$dir/corpus/$name")"
  mkdir -p "$corpus"
  # Each in a folder of its own: a fuzzer writes its crash files into the current folder.
  work="$(realpath -m "$dir/fuzz-runs/$name")"
  mkdir -p "$work"
  exe="$(realpath "$fuzzer")"  # before the cd below: $dir may be relative
  (cd "$work" && exec "$exe" -max_total_time="$seconds" -print_final_stats=0 \
    "$corpus" >"$work/log" 2>&1) &
  names+=("$name")
  pids+=($!)
done
if [ ${#names[@]} = 0 ]; then
  echo "no fuzzers built yet"
  exit 0
fi
status=0
for i in "${!names[@]}"; do
  if wait "${pids[$i]}"; then
    echo "-- ${names[$i]} passed"
  else
    tail -n 60 "$dir/fuzz-runs/${names[$i]}/log"
    echo "-- ${names[$i]} FAILED"
    status=1
  fi
done
exit $status
