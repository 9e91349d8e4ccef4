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
# Baseline and progressive in turn, as a folder of photos from the web is.
"$here/../../bench/make_photo.sh" "$work/photos/photo1.jpg"
jpegtran -progressive -outfile "$work/photos/photo2.jpg" "$work/photos/photo1.jpg"
for i in 3 5 7; do cp "$work/photos/photo1.jpg" "$work/photos/photo$i.jpg"; done
for i in 4 6 8; do cp "$work/photos/photo2.jpg" "$work/photos/photo$i.jpg"; done
VIRESKA_PHOTO_FOLDER="$work/photos" QT_QPA_PLATFORM=xcb "$test_program"
