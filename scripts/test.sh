#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the test programs under
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded code under ThreadSanitizer, and a
# short bounded run of every fuzzer, side by side, and clang-tidy over every source. The sanitizer
# and fuzz trees are built, and the sources checked, while the normal suite runs. The last line
# counts the test cases, fuzzers and checks that ran.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
logs=build/test-logs
passed=0
failed=0
start_all=$SECONDS

summary() {
  echo "== done in $((SECONDS - start_all)) s"
  echo "summary: $passed passed, $failed failed"
}
# A stage that cannot run counts as one failure, and ends the run.
give_up() {
  echo "$1"
  failed=$((failed + 1))
  summary
  exit 1
}

# Runs a build's tests; adds the cases that passed and failed to the totals.
run_suite() {
  local dir=$1 name=$2
  shift 2
  local junit="$logs/$name.xml" begin=$SECONDS
  rm -f "$junit"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$(realpath -m "$junit")" "$@" \
    >"$logs/$name.log" 2>&1
  local ran bad
  ran=$(grep -c 'status="run"' "$junit" 2>/dev/null) || ran=0
  bad=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$logs/$name.log")
  if [ -z "$bad" ]; then
    bad=1  # ctest itself failed
  fi
  if [ "$bad" != 0 ]; then
    grep -E -A40 '^(The following tests FAILED|[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*)' "$logs/$name.log" | tail -n 200
  fi
  echo "-- $name: $ran passed, $bad failed in $((SECONDS - begin)) s"
  passed=$((passed + ran))
  failed=$((failed + bad))
}

mkdir -p build
rm -rf "$logs"
mkdir -p "$logs"

echo "== build"
begin=$SECONDS
bash scripts/build.sh build || give_up "the build failed"
echo "-- built in $((SECONDS - begin)) s"

# Each sanitizer tree builds only the programs it tests. Line tables (-g1) are all that a
# sanitizer's report needs, and much cheaper to build than full debug information.
(
  set -e
  bash scripts/build.sh build-asan zopt_tests -DZOPT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
  bash scripts/build.sh build-tsan zopt_tsan_tests -DZOPT_SANITIZE_THREAD=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  bash scripts/build.sh build-fuzz all -DZOPT_FUZZ=ON -DZOPT_TESTS=OFF -DZOPT_GUI=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
) >"$logs/sanitizer-builds.log" 2>&1 &
builds=$!

# The conventions (CONTRIBUTING.md) are checked beside the rest; it needs the normal build's
# compile commands and the sources moc generates.
ZOPT_TIDY_JOBS=$jobs bash scripts/tidy.sh build >"$logs/tidy.log" 2>&1 &
tidy=$!

echo "== tests"
run_suite build tests

echo "== sanitizer and fuzz builds"
begin=$SECONDS
if ! wait "$builds"; then
  tail -n 60 "$logs/sanitizer-builds.log"
  give_up "a sanitizer or fuzz build failed"
fi
echo "-- built (beside the tests) by $((SECONDS - begin)) s after them"

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer, and ThreadSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
run_suite build-asan tests-asan
run_suite build-tsan tests-tsan -L 'manager_jobs_tests|manager_ui_tests'

echo "== fuzzers"
begin=$SECONDS
fuzz_out=$(bash scripts/run-fuzzers.sh build-fuzz "${ZOPT_FUZZ_SECONDS:-30}")
fuzz_rc=$?
echo "$fuzz_out"
fuzz_ok=$(grep -c '^-- .* passed' <<<"$fuzz_out")
fuzz_bad=$(grep -c '^-- .* FAILED' <<<"$fuzz_out")
[ "$fuzz_rc" = 0 ] || [ "$fuzz_bad" != 0 ] || fuzz_bad=1
echo "-- fuzzers: $fuzz_ok passed, $fuzz_bad failed in $((SECONDS - begin)) s"
passed=$((passed + fuzz_ok))
failed=$((failed + fuzz_bad))

echo "== clang-tidy"
if wait "$tidy"; then
  passed=$((passed + 1))
  tail -n 1 "$logs/tidy.log"
else
  failed=$((failed + 1))
  tail -n 40 "$logs/tidy.log"
fi

summary
[ "$failed" = 0 ]
