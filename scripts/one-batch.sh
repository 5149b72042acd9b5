#!/usr/bin/env bash
# Parses every target that is built in batches (the test programs and the window library) as one
# batch of all its sources, from the compile commands of a built tree (build/, or the folder given
# as $1; moc's headers must be there). Two files of a target whose file-local names clash fail
# here, wherever the batch boundaries of the real build fall today, so that the next new file
# cannot break the build by moving a boundary. Prints the errors and exits non-zero on one.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
jobs=${ZOPT_BATCH_JOBS:-4}
[ -f "$dir/compile_commands.json" ] || { echo "one batch: no $dir/compile_commands.json" >&2; exit 2; }
python3 - "$dir" "$jobs" <<'PY'
import concurrent.futures, json, os, re, shlex, subprocess, sys

folder, jobs = sys.argv[1], int(sys.argv[2])
batches = {}
for entry in json.load(open(os.path.join(folder, "compile_commands.json"))):
    m = re.search(r"^(.*/CMakeFiles/[^/]+\.dir)/Unity/unity_(\d+)_cxx\.cxx$", entry["file"])
    if m:
        batches.setdefault(m.group(1), []).append((int(m.group(2)), entry))

def check(target, parts):
    parts.sort(key=lambda p: p[0])
    includes = []
    for _, entry in parts:
        with open(entry["file"]) as f:
            includes += [line for line in f if line.startswith("#include")]
    whole = os.path.join(target, "Unity", "one_batch_cxx.cxx")
    with open(whole, "w") as f:
        f.write("".join(includes))
    entry = parts[0][1]
    args, words = [], shlex.split(entry["command"])
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c", "-MT", "-MF"):
            skip = True
        elif word != "-MD":
            args.append(word)
    run = subprocess.run(args + ["-fsyntax-only", whole], cwd=entry["directory"],
                         capture_output=True, text=True)
    return os.path.basename(target), len(includes), run.returncode, run.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for name, files, code, errors in pool.map(lambda t: check(*t), batches.items()):
        if code != 0:
            failed += 1
            sys.stdout.write(errors)
        print(f"-- {name[:-4]}: {files} sources in one batch: {'FAILED' if code else 'passed'}")
print(f"one batch: {len(batches)} targets, {failed} failed")
sys.exit(1 if failed else 0)
PY
