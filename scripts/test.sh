#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the test programs under
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded code under ThreadSanitizer, a short
# bounded run of every fuzzer, side by side, clang-format and clang-tidy over every source, and a
# parse of each batched target as one batch.
# The work overlaps: the other trees build beside the normal build and its suite, clang-tidy runs
# once the normal build is there, and each tree's tests start as soon as that tree is built. The
# last line counts the test cases, fuzzers and checks that ran.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
jobs=$(nproc)
logs=build/test-logs
fuzz_seconds=${ZOPT_FUZZ_SECONDS:-30}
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
  stop_background
  exit 1
}
# Ends the stages that run in the background, with everything they started, so that a run that
# gives up leaves nothing behind.
stop_background() {
  local pid
  for pid in $(jobs -p); do
    stop_tree "$pid"
  done
}
stop_tree() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    stop_tree "$child"
  done
  kill "$1" 2>/dev/null
}

# Runs a build's tests into $logs/NAME.log and writes "ran failed seconds" into $logs/NAME.count.
# "ran" counts the cases that passed: CTest's tests, where a sharded tree (ZOPT_TEST_SHARDS) runs a
# GoogleTest program as a few tests, each of many cases, so those cases are counted from
# GoogleTest's own reports.
run_suite() {
  local dir=$1 name=$2
  shift 2
  local junit="$logs/$name.xml" begin=$SECONDS
  rm -f "$junit"
  rm -rf "$dir/Testing/gtest"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$(realpath -m "$junit")" "$@" \
    >"$logs/$name.log" 2>&1
  local ran bad
  ran=$(python3 scripts/count-passed.py "$junit" "$dir/Testing/gtest" 2>/dev/null) || ran=0
  bad=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$logs/$name.log")
  [ -n "$bad" ] || bad=1  # ctest itself failed
  echo "$ran $bad $((SECONDS - begin))" >"$logs/$name.count"
}

# Tells a suite's counts and failures, and adds them to the totals.
tell_suite() {
  local name=$1 ran bad took
  read -r ran bad took <"$logs/$name.count" || { ran=0; bad=1; took=0; }
  if [ "$bad" != 0 ]; then
    grep -E -A40 '^(The following tests FAILED|[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*)' "$logs/$name.log" | tail -n 200
    # A shard's output is many cases long: what failed in it, and the sanitizers' reports.
    grep -E -B2 -A30 '(: Failure$|^\[  FAILED  \] [A-Za-z]|ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error:)' \
      "$logs/$name.log" | head -n 200
  fi
  echo "-- $name: $ran passed, $bad failed in $took s"
  passed=$((passed + ran))
  failed=$((failed + bad))
}

mkdir -p build
rm -rf "$logs"
mkdir -p "$logs"

# The layout (.clang-format) of every source, beside the build.
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror >"$logs/format.log" 2>&1 &
format=$!
# Layers point down only, with no cycle and no Qt header below the windows.
python3 scripts/check_layers.py >"$logs/layers.log" 2>&1 &
layers=$!

# The other trees build from the start, beside everything else, one after another (one build at a
# time keeps the memory in bounds), each only what it tests (its build preset) and the smallest
# first, so that the fuzzers run while the larger trees build. Each tree's compiler and flags come
# from its preset in CMakePresets.json, warnings as errors in all of them. The three are
# configured side by side first: configuring is mostly one process waiting on the compiler's
# checks. The work runs at three priorities: what the rest waits for (the normal build, then every
# suite) first; these builds, and the fuzzers beside them, next; the checks that nothing waits for
# (clang-tidy, the one-batch parse) last, so that they fill the moments when a build waits on its
# last few files.
# Line tables (-g1) are all that a sanitizer's report needs, and much cheaper to build than full
# debug information; the sanitized test programs are built without optimisation (ASan) or with
# little (TSan), which their short cases do not miss. A sanitized program takes longer to start
# and end than most of its cases, so those trees run each test program as 8 processes
# (ZOPT_TEST_SHARDS in the presets) rather than a process a case.
fuzz_built=$logs/fuzz.built
asan_built=$logs/asan.built
(
  set -e
  trees=(fuzz asan tsan)
  configures=()
  for tree in "${trees[@]}"; do
    cmake --preset "$tree" >"$logs/$tree-configure.log" 2>&1 &
    configures+=($!)
  done
  for i in "${!trees[@]}"; do
    wait "${configures[$i]}"
    nice -n 5 cmake --build --preset "${trees[$i]}" --parallel "$jobs" >"$logs/${trees[$i]}-build.log" 2>&1
    touch "$logs/${trees[$i]}.built"
  done
) &
builds=$!

# Starts |command| once |marker| exists; gives up quietly when the builds end without it.
when_built() {
  local marker=$1
  shift
  while [ ! -e "$marker" ]; do
    kill -0 "$builds" 2>/dev/null || [ -e "$marker" ] || return 1
    sleep 1
  done
  "$@"
}
when_built "$fuzz_built" bash -c \
  "nice -n 5 bash scripts/run-fuzzers.sh build-fuzz $fuzz_seconds >'$logs/fuzzers.log' 2>&1; echo \$? >'$logs/fuzzers.rc'" &
fuzzers=$!
when_built "$asan_built" run_suite build-asan tests-asan &
asan_tests=$!

echo "== build"
begin=$SECONDS
{ cmake --preset normal >/dev/null && cmake --build --preset normal --parallel "$jobs"; } ||
  give_up "the build failed"
echo "-- built in $((SECONDS - begin)) s"

# The conventions (CONTRIBUTING.md); they need the normal build's compile commands and the
# sources moc generated.
ZOPT_TIDY_JOBS=$jobs nice -n 10 bash scripts/tidy.sh build >"$logs/tidy.log" 2>&1 &
tidy=$!
# Every batched target parsed as one batch, so that the build does not depend on where the batch
# boundaries fall; it needs the sources moc generated too.
ZOPT_BATCH_JOBS=$jobs nice -n 10 bash scripts/one-batch.sh build >"$logs/one-batch.log" 2>&1 &
one_batch=$!

echo "== tests"
run_suite build tests
tell_suite tests

echo "== sanitizer and fuzz builds"
begin=$SECONDS
if ! wait "$builds"; then
  last=$(cd "$logs" && ls -t -- *-configure.log *-build.log | head -n 1)
  tail -n 60 "$logs/$last"
  case $last in
    *-configure.log) give_up "configuring the ${last%-configure.log} tree failed" ;;
    *) give_up "the ${last%-build.log} build failed" ;;
  esac
fi
echo "-- built (beside the tests) by $((SECONDS - begin)) s after them"

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer, and ThreadSanitizer"
# One sanitized suite at a time: their window tests wait for events with time limits.
wait "$asan_tests"
run_suite build-tsan tests-tsan -L 'manager_jobs_tests|manager_ui_tests'
tell_suite tests-asan
tell_suite tests-tsan

echo "== fuzzers"
wait "$fuzzers"
fuzz_out=$(cat "$logs/fuzzers.log" 2>/dev/null)
fuzz_rc=$(cat "$logs/fuzzers.rc" 2>/dev/null || echo 1)
echo "$fuzz_out"
fuzz_ok=$(grep -c '^-- .* passed' <<<"$fuzz_out")
fuzz_bad=$(grep -c '^-- .* FAILED' <<<"$fuzz_out")
[ "$fuzz_rc" = 0 ] || [ "$fuzz_bad" != 0 ] || fuzz_bad=1
echo "-- fuzzers: $fuzz_ok passed, $fuzz_bad failed, $fuzz_seconds s each"
passed=$((passed + fuzz_ok))
failed=$((failed + fuzz_bad))

# Waits for a check that ran beside the builds and counts it: on success its log's last line is
# its word (a line of the caller's when the log says nothing); on failure the log's lines that
# match |why| tell why, or its last lines when |why| is empty.
tell_check() {
  local title=$1 pid=$2 log=$3 why=$4 quiet=${5:-}
  echo "== $title"
  if wait "$pid"; then
    passed=$((passed + 1))
    if [ -n "$quiet" ]; then echo "$quiet"; else tail -n 1 "$log"; fi
  else
    failed=$((failed + 1))
    if [ -n "$why" ]; then grep -E "$why" "$log" | head -n 40; else tail -n 40 "$log"; fi
  fi
}
tell_check clang-format "$format" "$logs/format.log" 'error:' "-- every source is formatted"
tell_check layers "$layers" "$logs/layers.log" ''
tell_check "one batch" "$one_batch" "$logs/one-batch.log" 'error:|FAILED|^one batch'
tell_check clang-tidy "$tidy" "$logs/tidy.log" ''

summary
[ "$failed" = 0 ]
