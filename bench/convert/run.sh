#!/usr/bin/env bash
# Times the conversion of a card of real media (about MB megabytes of 720p H.264 and AAC) against
# dd copying its data files (bs=128k; once as it is, once flushing each copy as the conversion
# flushes each part, conv=fsync) and ffmpeg remuxing the same streams into MP4 (-c copy), and
# reports the conversion's peak memory.
#
# Fair terms: all three read from the same folder with the page cache warm (the inputs are read
# once before every run) and write into the same output folder on the same disk; the output of the
# run before is deleted and synced away first, so that no run pays for another's writeback. Every
# run is timed twice: when the program ends (its output is in the page cache, which is what dd's
# figure means without a sync) and after the sync that follows it (its output is on the disk).
# Each figure is the best of ROUNDS runs.
# Usage: bench/convert/run.sh [BUILD_DIR] [MB] [ROUNDS] [WORK_FOLDER]
set -euo pipefail
build=${1:-build}
mb=${2:-1024}
rounds=${3:-5}
work=${4:-}
bench="$build/bench/zopt_bench/zopt_bench"
[ -x "$bench" ] || { echo "build zopt_bench first ($bench)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (apt-get install time)" >&2; exit 1; }
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
card="$work/card"
out="$work/out"
mkdir -p "$card" "$out"

"$bench" make-media-card "$card" "$mb" "$work/raw" >/dev/null
inputs=("$card"/zopt-h264_v1.dat* "$work/raw.h264" "$work/raw.adts")
card_bytes=$(cat "$card"/zopt-h264_v1.dat* | wc -c)
card_files=$(ls "$card"/zopt-h264_v1.dat* | wc -l)

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }
min() { awk -v x="$1" -v y="${2:-$1}" 'BEGIN {print (x < y ? x : y)}'; }

run_convert() {
  /usr/bin/time -f '%M' -o "$work/rss.txt" "$bench" convert "$card" "$out" >"$work/convert.txt"
}
run_dd() {
  local f
  for f in "$card"/zopt-h264_v1.dat*; do
    dd if="$f" of="$out/$(basename "$f")" bs=128k status=none
  done
}
run_ddfsync() {
  local f
  for f in "$card"/zopt-h264_v1.dat*; do
    dd if="$f" of="$out/$(basename "$f")" bs=128k conv=fsync status=none
  done
}
run_ffmpeg() {
  ffmpeg -nostdin -v error -y -framerate 25 -i "$work/raw.h264" -i "$work/raw.adts" \
    -map 0:v -map 1:a -c copy "$out/remux.mp4"
}

declare -A best_nosync best_sync
peak_kib=0 mp4_bytes=0
tools=(convert dd ddfsync ffmpeg)
for ((i = 0; i < rounds; i++)); do
  for tool in "${tools[@]}"; do
    rm -rf "$out" && mkdir -p "$out"
    cat "${inputs[@]}" >/dev/null
    sync
    start=$(now)
    "run_$tool"
    ended=$(now)
    sync
    synced=$(now)
    best_nosync[$tool]=$(min "$(elapsed "$start" "$ended")" "${best_nosync[$tool]:-}")
    best_sync[$tool]=$(min "$(elapsed "$start" "$synced")" "${best_sync[$tool]:-}")
    if [ "$tool" = convert ]; then
      grep -qx 'result: 1' "$work/convert.txt" || { echo "conversion failed" >&2; exit 1; }
      rss=$(cat "$work/rss.txt")
      [ "$rss" -gt "$peak_kib" ] && peak_kib=$rss
      mp4_bytes=$(cat "$out"/*.mp4 | wc -c)
    fi
  done
done
rm -rf "$out"

awk -v cb="$card_bytes" -v cf="$card_files" -v mb="$mp4_bytes" -v r="$rounds" \
  -v cn="${best_nosync[convert]}" -v cs="${best_sync[convert]}" \
  -v dn="${best_nosync[dd]}" -v ds="${best_sync[dd]}" \
  -v yn="${best_nosync[ddfsync]}" -v ys="${best_sync[ddfsync]}" \
  -v fn="${best_nosync[ffmpeg]}" -v fs="${best_sync[ffmpeg]}" -v k="$peak_kib" 'BEGIN {
  printf "card: %.1f MiB in %d data files; MP4 written by the conversion: %.1f MiB\n", cb / 1048576, cf, mb / 1048576
  printf "best of %d runs, seconds     no sync   with sync\n", r
  printf "  convert                   %8.3f    %8.3f\n", cn, cs
  printf "  dd bs=128k                %8.3f    %8.3f\n", dn, ds
  printf "  dd bs=128k conv=fsync     %8.3f    %8.3f\n", yn, ys
  printf "  ffmpeg -c copy            %8.3f    %8.3f\n", fn, fs
  printf "  convert / dd              %8.2f    %8.2f   (goal <= 1.5)\n", cn / dn, cs / ds
  printf "  convert / dd conv=fsync   %8.2f    %8.2f   (goal <= 1.5)\n", cn / yn, cs / ys
  printf "  convert / ffmpeg          %8.2f    %8.2f   (goal < 1)\n", cn / fn, cs / fs
  printf "convert peak RSS: %.1f MiB (goal < 64)\n", k / 1024 }'
