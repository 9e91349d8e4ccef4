#!/usr/bin/env bash
# Runs the dialog's key test in the real window under Xvfb, on a folder of
# 20-megapixel photos, baseline and progressive. Usage: run_dialog_keys.sh PATH_TO_TEST
set -euo pipefail
test_program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/session.sh"
start_xvfb 1600x1000
mkdir "$work/photos"
# Baseline and progressive in turn, as a folder of photos from the web is;
# progressive at each chroma sampling, by cjpeg's standard script.
"$here/../../bench/make_photo.sh" "$work/photos/photo1.jpg"
djpeg -outfile "$work/photo.ppm" "$work/photos/photo1.jpg"
cjpeg -progressive -quality 90 -sample 2x2 -outfile "$work/photos/photo2.jpg" "$work/photo.ppm"
cjpeg -progressive -quality 90 -sample 2x1 -outfile "$work/photos/photo4.jpg" "$work/photo.ppm"
cjpeg -progressive -quality 90 -sample 1x1 -outfile "$work/photos/photo6.jpg" "$work/photo.ppm"
rm "$work/photo.ppm"
for i in 3 5 7; do cp "$work/photos/photo1.jpg" "$work/photos/photo$i.jpg"; done
cp "$work/photos/photo6.jpg" "$work/photos/photo8.jpg"
VIRESKA_PHOTO_FOLDER="$work/photos" QT_QPA_PLATFORM=xcb "$test_program"
