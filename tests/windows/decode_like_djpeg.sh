#!/usr/bin/env bash
# vireska-decode.exe under Wine gives, byte for byte, what djpeg -dct float
# gives on Linux (the same libjpeg-turbo, the same SIMD): for the test JPEGs
# djpeg writes as RGB, and for photos of every kind a user has: 4:2:0, 4:2:2
# and 4:4:4, progressive, and restart markers (decoded in bands).
# Usage: decode_like_djpeg.sh WINE_RUN DECODE_EXE DATA
set -euo pipefail
wine_run=$1 decode=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

photo="$work/photo.ppm"
convert "$data/jpeg/testorig.jpg" -resize '1600x1200!' -attenuate 0.4 +noise Gaussian "$photo"
for sampling in 2x2 2x1 1x1; do
    cjpeg -quality 90 -sample "$sampling" -outfile "$work/photo-$sampling.jpg" "$photo"
done
jpegtran -progressive -outfile "$work/photo-progressive.jpg" "$work/photo-2x2.jpg"
jpegtran -restart 1 -outfile "$work/photo-restart.jpg" "$work/photo-2x2.jpg"
jpegtran -restart 1 -outfile "$work/photo-restart-444.jpg" "$work/photo-1x1.jpg"

compared=0
for jpeg in "$data"/jpeg/*.jpg "$work"/photo-*.jpg; do
    name=$(basename "$jpeg")
    # djpeg writes CMYK and 12-bit files as no RGB PPM; those are the unit tests'.
    if ! djpeg -dct float -rgb -outfile "$work/djpeg.ppm" "$jpeg" 2>/dev/null && [ ! -s "$work/djpeg.ppm" ]; then
        echo "skipped: $name (djpeg writes it as no RGB picture)"
        continue
    fi
    if ! "$wine_run" "$decode" "Z:$jpeg" "Z:$work/vireska.ppm"; then
        echo "FAIL: $name: vireska-decode.exe failed"
        exit 1
    fi
    if ! cmp -s "$work/djpeg.ppm" "$work/vireska.ppm"; then
        echo "FAIL: $name: vireska-decode.exe differs from djpeg -dct float"
        exit 1
    fi
    echo "ok: $name identical to djpeg -dct float"
    compared=$((compared + 1))
    rm -f "$work/djpeg.ppm" "$work/vireska.ppm"
done
[ "$compared" -ge 15 ] || { echo "FAIL: only $compared files compared"; exit 1; }
echo "ok: $compared files identical"
