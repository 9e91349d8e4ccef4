#!/usr/bin/env bash
# The open dialog's previews in the real window under Xvfb: walks a folder of
# 20-megapixel baseline and progressive photos (4:2:0, 4:2:2 and 4:4:4) with
# the Down key (the end-to-end key test) and prints, from each key's
# arrival, the medians and the largest times to the selection's move and to
# the photo's preview.
# Usage: dialog_previews.sh PATH_TO_TST_DIALOG_KEYS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
bash "$here/../tests/e2e/run_dialog_keys.sh" "$1" >"$log" 2>&1 || { cat "$log"; exit 1; }
summary() { # label column
    sed -n 's/.*moved after \([0-9]*\) ms, the preview shown after \([0-9]*\) ms.*/\1 \2/p' "$log" |
        cut -d' ' -f"$2" | sort -n |
        awk -v label="$1" '{a[NR]=$1} END {printf "%s: median %d ms, largest %d ms (of %d keys)\n", label, a[int((NR+1)/2)], a[NR], NR}'
}
summary "selection moved" 1
summary "preview shown" 2
