#!/usr/bin/env bash
# Makes a 20-megapixel photo-like JPEG (an enlarged test image with grain) for
# timing whole-process decoding against djpeg. Usage: make_photo.sh OUT.jpg
set -euo pipefail
src="$(dirname "$0")/../tests/data/jpeg/testorig.jpg"
convert "$src" -resize '5472x3648!' -attenuate 0.4 +noise Gaussian -quality 90 "$1"
