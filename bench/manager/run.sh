#!/usr/bin/env bash
# Fill and sort times of the record list with a full table of 10000 records, offscreen.
# Usage: bench/manager/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build}
bench="$build/bench/manager/record_list_bench"
[ -x "$bench" ] || { echo "build record_list_bench first ($bench)"; exit 1; }
QT_QPA_PLATFORM=offscreen "$bench" "${2:-5}"
