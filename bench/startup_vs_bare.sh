#!/usr/bin/env bash
# Start-up: Vireska against a bare Qt main window with the same menu and
# status bar, each timed from its start to its first mapped window under a
# fresh Xvfb, run alternately N times each (so that a change in the
# machine's load hits both alike); medians and their ratio.
# Usage: startup_vs_bare.sh BUILD_DIR [N]   (BUILD_DIR as build/default)
set -euo pipefail
build=$1
runs=${2:-21}
for program in app/vireska bench/vireska_bare_window bench/first_window; do
    [ -x "$build/$program" ] || { echo "missing $build/$program: build it first"; exit 2; }
done
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 dnum <&3 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$dnum" XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# One run of each first, untimed: the file cache warm for both alike.
"$build/bench/first_window" "$build/app/vireska" >/dev/null
"$build/bench/first_window" "$build/bench/vireska_bare_window" >/dev/null
for _ in $(seq "$runs"); do
    "$build/bench/first_window" "$build/app/vireska" >>"$work/vireska"
    "$build/bench/first_window" "$build/bench/vireska_bare_window" >>"$work/bare"
done
v=$(median <"$work/vireska")
b=$(median <"$work/bare")
echo "vireska: median $v ms (of $runs)"
echo "bare window: median $b ms (of $runs)"
echo "ratio: $(awk -v v="$v" -v b="$b" 'BEGIN {printf "%.3f", v / b}')"
