#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every source of build/compile_commands.json (or the build
# folder given as $1), four at a time (ZOPT_TIDY_JOBS). Prints every finding and exits non-zero
# when there is one. Test programs are compiled in batches (a generated file that includes several
# test sources); a batch is checked as one, and its findings name the test sources themselves.
# Configure first: bash scripts/build.sh build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
jobs=${ZOPT_TIDY_JOBS:-4}
[ -f "$dir/compile_commands.json" ] || { echo "tidy: no $dir/compile_commands.json" >&2; exit 2; }
# The newest installed of the versions scripts/install-deps.sh knows.
tidy=$(command -v clang-tidy-22 || command -v clang-tidy) || { echo "tidy: no clang-tidy" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The longest to check first (the batches, then the sources that include Qt's headers), so that no
# long one starts last and holds up the end.
python3 - "$dir/compile_commands.json" <<'PY' | grep -E "^$PWD/(src|tests|bench)/|/Unity/unity_[0-9]+_cxx\.cxx$" |
import json, sys

def weight(path):
    if "/Unity/" in path:
        return 0
    with open(path, errors="replace") as source:
        return 1 if "#include <Q" in source.read() else 2

files = sorted({entry["file"] for entry in json.load(open(sys.argv[1]))})
print("\n".join(sorted(files, key=lambda path: (weight(path), path))))
PY
  xargs -P "$jobs" -n 1 "$tidy" -p "$dir" --quiet 2>/dev/null >"$out" || true
# One line per finding, each once (a header's finding shows for every source that includes it).
# Code that moc generates into the build folder is not ours to style.
findings=$(grep -E '^/.*: (warning|error): ' "$out" | sed "s|^$PWD/||" | grep -E '^(src|tests|bench)/' |
  sort -u || true)
[ -n "$findings" ] && printf '%s\n' "$findings"
echo "tidy: $(printf '%s' "$findings" | grep -c . || true) findings"
[ -z "$findings" ]
