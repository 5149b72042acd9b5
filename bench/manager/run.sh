#!/usr/bin/env bash
# Fill and sort times of the record list with a full table of 10000 records, and the time from a
# request of the window to the start of the job on each worker thread; offscreen.
# Usage: bench/manager/run.sh [BUILD_DIR] [ROUNDS] [RUNS]
set -euo pipefail
build=${1:-build}
bench="$build/bench/manager/record_list_bench"
start="$build/bench/manager/job_start_bench"
[ -x "$bench" ] || { echo "build record_list_bench first ($bench)"; exit 1; }
[ -x "$start" ] || { echo "build job_start_bench first ($start)"; exit 1; }
QT_QPA_PLATFORM=offscreen "$bench" "${2:-5}"
QT_QPA_PLATFORM=offscreen "$start" "${3:-40}"
