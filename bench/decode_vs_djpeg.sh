#!/usr/bin/env bash
# Whole-process decoding of a 20-megapixel photo: vireska-decode against
# djpeg -dct float, run alternately N times each (so that a change in the
# machine's load hits both alike), medians, and vireska-decode's peak memory.
# Usage: decode_vs_djpeg.sh PATH_TO_VIRESKA_DECODE [N]
set -euo pipefail
decode=$1
runs=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/make_photo.sh" "$work/photo.jpg"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
once() { # label command...
    local label=$1; shift
    local start end peak
    start=$(date +%s%N)
    peak=$(/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1)
    end=$(date +%s%N)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", (b - a) / 1e9}') $peak" >>"$work/$label"
}
for _ in $(seq "$runs"); do
    once djpeg djpeg -dct float -outfile /dev/null "$work/photo.jpg"
    once vireska-decode "$decode" "$work/photo.jpg" /dev/null
done
for label in djpeg vireska-decode; do
    echo "$label: median $(cut -d' ' -f1 "$work/$label" | median) s, peak $(cut -d' ' -f2 "$work/$label" | median) KiB"
done
d=$(cut -d' ' -f1 "$work/djpeg" | median)
v=$(cut -d' ' -f1 "$work/vireska-decode" | median)
echo "ratio: $(awk -v v="$v" -v d="$d" 'BEGIN {printf "%.3f", v / d}')"
echo "memory bound 1.1 x 3WH + 32 MiB: $(awk 'BEGIN {printf "%d", (1.1 * 3 * 5472 * 3648 + 32 * 1048576) / 1024}') KiB"
