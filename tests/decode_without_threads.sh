#!/usr/bin/env bash
# vireska-decode where no thread can start (its writer's, the page-fault
# helper's, the bands'): the same output as with them, for JPEGs with and
# without restart markers and a bitmap large enough for the helper.
# Usage: decode_without_threads.sh DECODE SHIM DATA
set -euo pipefail
decode=$1 shim=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 1600 x 1200 x 3 bytes: above the 4 MiB from which the helper starts.
convert "$data/jpeg/testorig.jpg" -resize '1600x1200!' -quality 90 "$work/big.jpg"
convert "$data/jpeg/testorig.jpg" -resize '1600x1200!' -type TrueColor BMP3:"$work/big.bmp"
# Restart markers at every MCU row: decoded in bands, one on a helper thread.
jpegtran -restart 1 -outfile "$work/bands.jpg" "$work/big.jpg"
# A preloaded library ahead of the sanitizer's runtime is what this test wants.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
for picture in big.jpg bands.jpg big.bmp; do
    "$decode" "$work/$picture" "$work/with.ppm"
    if ! VIRESKA_FAIL_THREADS=1 LD_PRELOAD="$shim" "$decode" "$work/$picture" "$work/without.ppm" \
        2>"$work/stderr"; then
        echo "FAIL: $picture: vireska-decode failed without threads:"; cat "$work/stderr"; exit 1
    fi
    grep -q "thread start refused" "$work/stderr" || { echo "FAIL: no thread start was refused"; exit 1; }
    cmp "$work/with.ppm" "$work/without.ppm" || { echo "FAIL: $picture: outputs differ"; exit 1; }
    echo "ok: $picture decodes the same without threads"
done
