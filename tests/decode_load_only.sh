#!/usr/bin/env bash
# vireska-decode IN, with no output file: it loads the picture, writes
# nothing, and ends as the same call with an output file does (exit code,
# error text) for pictures that load and files that do not.
# Usage: decode_load_only.sh DECODE DATA
set -euo pipefail
decode=$(realpath "$1") data=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for picture in jpeg/testorig.jpg jpeg/progressive.jpg bmpsuite/g/rgb24.bmp \
    jpeg/truncated.jpg bmpsuite/b/badbitcount.bmp jpeg/testorig12.jpg missing.jpg; do
    set +e
    "$decode" "$data/$picture" >"$work/alone.out" 2>"$work/alone.err"
    alone=$?
    "$decode" "$data/$picture" "$work/out.ppm" >/dev/null 2>"$work/written.err"
    written=$?
    set -e
    rm -f "$work/out.ppm"
    [ "$alone" = "$written" ] || { echo "FAIL: $picture: exit $alone alone, $written writing"; exit 1; }
    cmp -s "$work/alone.err" "$work/written.err" ||
        { echo "FAIL: $picture: other error text alone: $(cat "$work/alone.err")"; exit 1; }
    [ ! -s "$work/alone.out" ] || { echo "FAIL: $picture: wrote to stdout"; exit 1; }
    left=$(ls "$work" | grep -v -e '^alone\.' -e '^written\.err$' || true)
    [ -z "$left" ] || { echo "FAIL: $picture: left $left behind"; exit 1; }
    echo "ok: $picture: exit $alone, as when writing"
done
