#!/usr/bin/env bash
# Whole-process decoding of a 20-megapixel photo, baseline, progressive and
# with a restart marker at every MCU row (the same photo through jpegtran
# -progressive, and -restart 1): vireska-decode IN, the load alone, against
# djpeg -dct float -outfile /dev/null, run alternately N times each (so that
# a change in the machine's load hits both alike), medians, vireska-decode's
# peak memory, and whether both write the same pixels.
# Usage: decode_vs_djpeg.sh PATH_TO_VIRESKA_DECODE [N]
set -euo pipefail
decode=$1
runs=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/make_photo.sh" "$work/baseline.jpg"
jpegtran -progressive -outfile "$work/progressive.jpg" "$work/baseline.jpg"
jpegtran -restart 1 -outfile "$work/restart.jpg" "$work/baseline.jpg"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
once() { # label command...
    local label=$1; shift
    local start end peak
    start=$(date +%s%N)
    peak=$(/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1)
    end=$(date +%s%N)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", (b - a) / 1e9}') $peak" >>"$work/$label"
}
pair() { # two djpeg at once: what two cores give this machine's decoding
    local start end
    start=$(date +%s%N)
    djpeg -dct float -outfile /dev/null "$work/restart.jpg" &
    djpeg -dct float -outfile /dev/null "$work/restart.jpg"
    wait
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f\n", (b - a) / 1e9}' >>"$work/pair"
}
for photo in baseline progressive restart; do
    for _ in $(seq "$runs"); do
        once "$photo-djpeg" djpeg -dct float -outfile /dev/null "$work/$photo.jpg"
        once "$photo-vireska-decode" "$decode" "$work/$photo.jpg" # the load alone
        [ "$photo" = restart ] && pair
    done
    for label in djpeg vireska-decode; do
        echo "$photo $label: median $(cut -d' ' -f1 "$work/$photo-$label" | median) s, peak $(cut -d' ' -f2 "$work/$photo-$label" | median) KiB"
    done
    d=$(cut -d' ' -f1 "$work/$photo-djpeg" | median)
    v=$(cut -d' ' -f1 "$work/$photo-vireska-decode" | median)
    echo "$photo ratio: $(awk -v v="$v" -v d="$d" 'BEGIN {printf "%.3f", v / d}')"
    djpeg -dct float -outfile "$work/djpeg.ppm" "$work/$photo.jpg"
    "$decode" "$work/$photo.jpg" "$work/vireska.ppm"
    if cmp -s "$work/djpeg.ppm" "$work/vireska.ppm"; then
        echo "$photo output: identical to djpeg's"
    else
        echo "$photo output: DIFFERS from djpeg's"
    fi
    rm -f "$work/djpeg.ppm" "$work/vireska.ppm"
done
# Two halves side by side take at best what two whole decodes at once take,
# halved: the floor of a decode in two bands on this machine, against djpeg.
p=$(median <"$work/pair")
d=$(cut -d' ' -f1 "$work/restart-djpeg" | median)
echo "two djpeg at once: median $p s; floor of two bands: $(awk -v p="$p" -v d="$d" 'BEGIN {printf "%.3f", p / 2 / d}') x djpeg"
echo "memory bound, baseline 1.1 x 3WH + 32 MiB: $(awk 'BEGIN {printf "%d", (1.1 * 3 * 5472 * 3648 + 32 * 1048576) / 1024}') KiB"
echo "memory bound, progressive: djpeg's peak (its coefficients) + 3WH + 32 MiB"
echo "memory bound, restart: 3WH + 32 MiB: $(awk 'BEGIN {printf "%d", (3 * 5472 * 3648 + 32 * 1048576) / 1024}') KiB"
