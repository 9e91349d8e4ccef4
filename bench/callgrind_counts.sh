#!/usr/bin/env bash
# Instructions per call of the hot paths, counted by callgrind (exact and
# repeatable where timings are not): each benchmark run twice under callgrind
# for a short and a longer time, counting only inside the function that does
# one iteration's work; the difference over the difference in calls is the
# cost of a warm call, without the first call's cache filling.
# Usage: callgrind_counts.sh PATH_TO_VIRESKA_BENCH
set -euo pipefail
bench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
measure() { # benchmark function seconds: prints "instructions calls"
    valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$2" \
        "$bench" --benchmark_filter="^$1\$" --benchmark_min_time="$3" >/dev/null 2>&1
    callgrind_annotate --tree=caller --inclusive=yes "$work/out" 2>/dev/null | python3 -c '
import re, sys
calls = 0
for line in sys.stdin:
    if not line.strip():
        calls = 0
        continue
    m = re.match(r"\s*[\d,]+ \(.*?\)\s+<.*\(([\d,]+)x\)", line)
    if m:
        calls += int(m.group(1).replace(",", ""))
        continue
    m = re.match(r"\s*([\d,]+) \(.*?\)\s+\*.*:" + re.escape(sys.argv[1]) + r"\(", line)
    if m and calls:
        print(m.group(1).replace(",", ""), calls)
        break
' "${2%\*}"
}
count() { # benchmark function
    read -r cost1 calls1 < <(measure "$1" "$2" 0.5)
    read -r cost2 calls2 < <(measure "$1" "$2" 3)
    echo "$1 in ${2%\*}: $(( (cost2 - cost1) / (calls2 - calls1) )) instructions a call" \
        "($calls1 and $calls2 calls)"
}
count BM_DrawChart/330 'vireska::RenderChart*'
count BM_PictureMouseMoved/side:1000 'vireska::PictureView::MouseMoved*'
count BM_FillRect 'vireska::Canvas::FillRect*'
count BM_Polyline 'vireska::Canvas::Line*'
