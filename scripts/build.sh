#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1). A second argument that is not an
# option names the one target to build (default: everything); extra CMake options follow.
# ZOPT_BUILD_JOBS compiles that many files at a time (default: one per processor), as
# ZOPT_TIDY_JOBS and ZOPT_BATCH_JOBS do for the test script's checks.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
target=all
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  target=$1
  shift
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
jobs=${ZOPT_BUILD_JOBS:-$(nproc)}
cmake --build "$dir" --parallel "$jobs" --target "$target"
