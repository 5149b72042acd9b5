#!/usr/bin/env bash
# Times the conversion of a card of real media (about MB megabytes of 720p H.264 and AAC) against
# dd copying its data files and ffmpeg remuxing the same streams into MP4, all writing to the same
# disk with the page cache warm for the input (best of ROUNDS runs each; each time includes the
# sync that puts its output on the disk, since page-cache-only writes make the figures swing),
# and reports the conversion's peak memory.
# Usage: bench/convert/run.sh [BUILD_DIR] [MB] [ROUNDS] [WORK_FOLDER]
set -euo pipefail
build=${1:-build}
mb=${2:-1024}
rounds=${3:-3}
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
bytes=$(cat "$card"/zopt-h264_v1.dat* | wc -c)
cat "$card"/zopt-h264_v1.dat* "$work"/raw.h264 "$work"/raw.adts >/dev/null  # warm the page cache

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN {printf "%.3f", b - a}'; }
min() { awk -v x="$1" -v y="${2:-$1}" 'BEGIN {print (x < y ? x : y)}'; }

best_convert= best_dd= best_ffmpeg= peak_kib=0
for ((i = 0; i < rounds; i++)); do
  rm -rf "$out" && mkdir -p "$out" && sync
  start=$(now)
  /usr/bin/time -v -o "$work/time.txt" "$bench" convert "$card" "$out" >"$work/convert.txt"
  sync
  best_convert=$(min "$(since "$start")" "$best_convert")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  [ "$rss" -gt "$peak_kib" ] && peak_kib=$rss
  mp4_bytes=$(cat "$out"/*.mp4 | wc -c)

  rm -rf "$out" && mkdir -p "$out" && sync
  start=$(now)
  for f in "$card"/zopt-h264_v1.dat*; do
    dd if="$f" of="$out/$(basename "$f")" bs=128k status=none
  done
  sync
  best_dd=$(min "$(since "$start")" "$best_dd")

  rm -rf "$out" && mkdir -p "$out" && sync
  start=$(now)
  ffmpeg -nostdin -v error -y -framerate 25 -i "$work/raw.h264" -i "$work/raw.adts" \
    -map 0:v -map 1:a -c copy "$out/remux.mp4"
  sync
  best_ffmpeg=$(min "$(since "$start")" "$best_ffmpeg")
done
rm -rf "$out"

echo "card: $bytes bytes; MP4 written by the conversion: $mp4_bytes bytes"
echo "convert seconds: $best_convert"
echo "dd seconds:      $best_dd"
echo "ffmpeg seconds:  $best_ffmpeg"
awk -v c="$best_convert" -v d="$best_dd" -v f="$best_ffmpeg" -v k="$peak_kib" 'BEGIN {
  printf "convert/dd: %.2f (goal <= 1.5)\nconvert/ffmpeg: %.2f (goal < 1)\n", c / d, c / f
  printf "convert peak RSS: %.1f MiB (goal < 64)\n", k / 1024 }'
