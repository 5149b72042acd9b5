#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every source of build/compile_commands.json (or the build folder
# given as $1), four at a time. Prints every finding; exits non-zero when a finding lies in a folder
# that is already clean (CLEAN below). Configure first: bash scripts/build.sh build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
jobs=${ZOPT_TIDY_JOBS:-4}
CLEAN='src/(texts|settings|cfgtool|recorder_config)/|bench/|tests/(texts|settings|cfgtool|recorder_config)/'
[ -f "$dir/compile_commands.json" ] || { echo "tidy: no $dir/compile_commands.json" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
python3 -c 'import json,sys; print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1]))})))' \
  "$dir/compile_commands.json" | grep -v "/$dir/" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$dir" --quiet 2>/dev/null >"$out" || true
# One line per finding, each once (a header's finding shows for every source that includes it).
findings=$(grep -E '^/.*: (warning|error): ' "$out" | sed "s|^$PWD/||" | sort -u || true)
[ -n "$findings" ] && printf '%s\n' "$findings"
bad=$(printf '%s\n' "$findings" | grep -E "^($CLEAN)" | grep -Ev "/(cfg|text)_names(_test)?\.(h|cpp):" || true)
echo "tidy: $(printf '%s' "$findings" | grep -c . || true) findings, $(printf '%s' "$bad" | grep -c . || true) in clean folders"
[ -z "$bad" ]
