#!/usr/bin/env bash
# The Windows build's whole-process decoding under Wine: vireska-decode.exe
# against djpeg.exe -dct float built from the same libjpeg-turbo (the
# toolchain's), on the 20-megapixel photo of make_photo.sh, baseline,
# progressive and with a restart marker at every MCU row, run alternately N
# times each, medians, and whether both wrote the same pixels.
# Usage: windows_decode_vs_djpeg.sh WINDOWS_BUILD_DIR [N]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../tests/windows/wine-run.sh"
decode="$build/tools/vireska-decode.exe"
djpeg="$(sed -n 's/^VIRESKA_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")/bin/djpeg.exe"
export VIRESKA_BUILD_DIR="$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_photo.sh" "$work/baseline.jpg"
jpegtran -progressive -outfile "$work/progressive.jpg" "$work/baseline.jpg"
jpegtran -restart 1 -outfile "$work/restart.jpg" "$work/baseline.jpg"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
once() { # label command...
    local label=$1 start end
    shift
    start=$(date +%s%N)
    "$wine_run" "$@" >/dev/null
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f\n", (b - a) / 1e9}' >>"$work/$label"
}
"$wine_run" "$djpeg" -version >/dev/null 2>&1 || true # the prefix and wineserver up
for photo in baseline progressive restart; do
    for _ in $(seq "$runs"); do
        once "$photo-djpeg" "$djpeg" -dct float -outfile "Z:$work/djpeg.ppm" "Z:$work/$photo.jpg"
        once "$photo-vireska" "$decode" "Z:$work/$photo.jpg" "Z:$work/vireska.ppm"
    done
    d=$(median <"$work/$photo-djpeg")
    v=$(median <"$work/$photo-vireska")
    echo "$photo: djpeg.exe median $d s, vireska-decode.exe median $v s, ratio $(awk -v v="$v" -v d="$d" 'BEGIN {printf "%.3f", v / d}')"
    cmp -s "$work/djpeg.ppm" "$work/vireska.ppm" && echo "$photo output: identical" || echo "$photo output: DIFFERS"
done
