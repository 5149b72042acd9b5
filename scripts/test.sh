#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== build"
bash scripts/build.sh build
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/build.sh build-asan -DZOPT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzzers"
bash scripts/build.sh build-fuzz -DZOPT_FUZZ=ON -DZOPT_TESTS=OFF -DZOPT_GUI=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
bash scripts/run-fuzzers.sh build-fuzz "${ZOPT_FUZZ_SECONDS:-30}"

# Any failure above has stopped the script already; count what ran.
count_tests() { ctest --test-dir "$1" -N | sed -n 's/^Total Tests: //p'; }
fuzzers=$(find build-fuzz/tests/fuzz -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | wc -l)
echo "summary: $(($(count_tests build) + $(count_tests build-asan) + fuzzers)) passed, 0 failed"
