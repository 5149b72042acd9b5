#!/usr/bin/env bash
# Measures the copies of a deletion against dd bs=128k copying the same data files on the same
# disk, page cache warm, best of ROUNDS rounds, each round on a fresh card of MIB MiB of real (not
# sparse) data from which one record of 64 blocks is deleted.
#
# A deletion makes two copies: the copy-out (the whole set into the temporary folder) and the
# write-back (the kept records into a new set on the card), each flushed to the device before
# the next step, since the card's files go only once the copies are safe and the copies go only
# once the new set is; and before the copies go it reads the new set back from the device against
# them. Each copy is compared with dd conv=fsync (one copy of the set, each file flushed at its
# end), like with like, in bytes per second, and the read-back with cmp of a flushed dd copy,
# dropped from the page cache, against the set; the figure against dd without fsync is printed
# too. The floor of a deletion is those three at those rates over the bytes each moves. The
# deletion's other steps, deleting the card's files and the copies, are timed apart and are no
# part of the copy figures.
# Usage: bench/delete/run.sh [MIB] [ROUNDS] [WORK_FOLDER]
# ZOPT_BENCH names the zopt_bench binary (default: build/bench/zopt_bench/zopt_bench).
set -euo pipefail
mib=${1:-1024}
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${ZOPT_BENCH:-$root/build/bench/zopt_bench/zopt_bench}
[ -x "$bench" ] || { echo "no zopt_bench at $bench (build first or set ZOPT_BENCH)" >&2; exit 1; }
rounds=${2:-3}
work=${3:-$(mktemp -d)}
trap '[ -z "${3:-}" ] && rm -rf "$work"' EXIT
card=$work/card
temp=$work/temp
ddout=$work/dd
mkdir -p "$card" "$temp" "$ddout"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", b - a}'; }
least() { awk -v x="$1" -v y="${2:-$1}" 'BEGIN {print (x < y ? x : y)}'; }
phase() { sed -n "s/^phase $1: seconds \([0-9.]*\).*/\1/p" <<<"$2"; }

# dd of every data file into another folder of the same file system, as the copy-out does.
copy_with_dd() {
  for f in "$card"/zopt-h264_v1.dat*; do
    dd if="$f" of="$ddout/$(basename "$f")" bs=128k "$@" status=none
  done
}
# Reads the dd copies back against the card, the copies from the device, as the read-back does.
compare_with_cmp() {
  for f in "$card"/zopt-h264_v1.dat*; do
    dd if="$ddout/$(basename "$f")" iflag=nocache count=0 status=none
  done
  for f in "$card"/zopt-h264_v1.dat*; do
    cmp "$f" "$ddout/$(basename "$f")"
  done
}
# Leaves the disk idle and the card in the page cache before each timed copy.
settle() {
  rm -f "$ddout"/*
  sync
  cat "$card"/zopt-h264_v1.dat* >/dev/null
}

dd_plain= dd_fsync= cmp_s= del= out_s= back_s= read_s= carddel_s= copiesdel_s=
for ((round = 0; round < rounds; round++)); do
  rm -f "$card"/* "$temp"/* "$ddout"/*
  "$bench" make-dense-card "$card" "$mib" 1024 >/dev/null
  settle
  start=$(now); copy_with_dd; dd_plain=$(least "$(elapsed "$start" "$(now)")" "$dd_plain")
  settle
  start=$(now); copy_with_dd conv=fsync; dd_fsync=$(least "$(elapsed "$start" "$(now)")" "$dd_fsync")
  start=$(now); compare_with_cmp; cmp_s=$(least "$(elapsed "$start" "$(now)")" "$cmp_s")
  settle
  out=$(ZOPT_DELETE_PHASES=1 "$bench" delete "$card" "$temp" 0)
  grep -q '^result: 1' <<<"$out" || { echo "$out"; echo "the deletion failed" >&2; exit 1; }
  del=$(least "$(sed -n 's/^seconds: //p' <<<"$out")" "$del")
  out_s=$(least "$(phase copy-out "$out")" "$out_s")
  back_s=$(least "$(phase write-back "$out")" "$back_s")
  read_s=$(least "$(phase read-back "$out")" "$read_s")
  carddel_s=$(least "$(phase card-delete "$out")" "$carddel_s")
  copiesdel_s=$(least "$(phase copies-delete "$out")" "$copiesdel_s")
done
echo "$out" | grep -E '^(result|code|progress|rchar|wchar)'
bytes=$((mib * 1048576))
# One record of 64 blocks is removed; the rest is written back.
back=$((bytes - 64 * 131072))
echo "card: $mib MiB, best of $rounds rounds"
awk -v p="$dd_plain" -v f="$dd_fsync" -v o="$out_s" -v w="$back_s" -v cd="$carddel_s" \
  -v xd="$copiesdel_s" -v d="$del" -v b="$bytes" -v k="$back" -v r="${read_s:-0}" \
  -v c="$cmp_s" 'BEGIN {
  plain = b / p / 1e6; fsync = b / f / 1e6
  outr = b / o / 1e6; backr = k / w / 1e6; both = (b + k) / (o + w) / 1e6
  # The floor: the set copied out, the kept bytes written back and read back, at dd and cmp rates.
  floor = f + f * k / b + c * k / b
  printf "dd bs=128k:            %8.3f s %6.0f MB/s\n", p, plain
  printf "dd bs=128k conv=fsync: %8.3f s %6.0f MB/s\n", f, fsync
  printf "copy-out (flushed):    %8.3f s %6.0f MB/s\n", o, outr
  printf "write-back (flushed):  %8.3f s %6.0f MB/s\n", w, backr
  printf "both copies:           %8.3f s %6.0f MB/s\n", o + w, both
  printf "cmp of a flushed copy: %8.3f s %6.0f MB/s\n", c, b / c / 1e6
  if (r > 0) printf "read-back (device):    %8.3f s %6.0f MB/s\n", r, k / r / 1e6
  else printf "read-back (device):    none\n"
  printf "floor (dd fsync out and back, cmp): %8.3f s\n", floor
  printf "delete card files:     %8.3f s\n", cd
  printf "delete copies:         %8.3f s\n", xd
  printf "whole deletion:        %8.3f s %6.0f MB/s moved\n", d, (b + k) / d / 1e6
  printf "ratio copy-out/dd fsync:   %.2f\n", outr / fsync
  printf "ratio write-back/dd fsync: %.2f\n", backr / fsync
  printf "ratio copies/dd fsync:     %.2f\n", both / fsync
  printf "ratio copies/dd plain:     %.2f\n", both / plain
  printf "ratio whole deletion (bytes moved per second)/dd fsync: %.2f\n", (b + k) / d / 1e6 / fsync
  printf "ratio copies and read-back/floor: %.2f\n", (o + w + r) / floor
  printf "ratio whole deletion/floor:       %.2f\n", d / floor
}'
