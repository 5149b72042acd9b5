#!/usr/bin/env bash
# Starts the manager.
#   scripts/run-manager.sh          on a demo card: build/demo/ is made on first run with a small
#                                   card of real recordings, an output folder, a layout file that
#                                   shows every control, and program settings of its own
#   scripts/run-manager.sh --user   from the current folder, with the user's own settings
# Build first: bash scripts/build.sh build (ZOPT_BUILD_DIR names another build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${ZOPT_BUILD_DIR:-$root/build}" 2>/dev/null && pwd) || {
  echo "no build folder: run bash scripts/build.sh build first" >&2
  exit 1
}
manager=$build/src/manager/zopt_h264_v1
bench=$build/bench/zopt_bench/zopt_bench
for tool in "$manager" "$bench"; do
  [ -x "$tool" ] || { echo "$tool is missing: run bash scripts/build.sh build first" >&2; exit 1; }
done

case "${1:-}" in
  --user) exec "$manager" ;;
  "") ;;
  *) echo "usage: scripts/run-manager.sh [--user]" >&2; exit 2 ;;
esac

demo=$build/demo
if [ ! -e "$demo/.made" ]; then
  echo "making the demo in $demo (once)"
  rm -rf "$demo"
  mkdir -p "$demo/card" "$demo/output" "$demo/config"
  "$bench" make-sample-card "$demo/card" 4 >/dev/null
  # The layout file lies in the folder the manager starts from; every control is shown.
  "$bench" layout "$demo/zopt_h264_v1.ini" >/dev/null
  cat >"$demo/config/zopt_h264_v1.ini" <<INI
[ZOPT-H264_V1]
LANGUAGE=0
IN_PATH=$demo/card/
OUT_PATH=$demo/output/
FILE_MASK=%D_%T
AUTOSCAN=1
GPS_EXTRACT=1
SHOW_CONVERTED=1
INI
  touch "$demo/.made"
fi
cd "$demo"
XDG_CONFIG_HOME=$demo/config exec "$manager"
