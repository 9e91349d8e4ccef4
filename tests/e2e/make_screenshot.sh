#!/usr/bin/env bash
# Makes the README's screenshot with the real program under Xvfb: a photo,
# samples from clicks and from a segment on the chart, and the chart's
# read-out under the mouse. Usage: make_screenshot.sh PATH_TO_VIRESKA OUT.png
set -euo pipefail
prog=$(realpath "$1")
out=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/session.sh"
start_xvfb 1280x800
# The rose of libjpeg's test picture, large enough to fill the view.
convert "$here/../data/jpeg/testorig.jpg" -resize 200% -quality 95 "$work/rose.jpg"

"$prog" >"$work/prog.log" 2>&1 &
prog_pid=$!
win=$(find_window '^Vireska$' 20) || fail "no window titled Vireska"
eval "$(xdotool getwindowgeometry --shell "$win")"
top=$(( Y + HEIGHT - 324 ))
open_by_menu "$win" "$work/rose.jpg"
for p in "150 120" "200 140" "260 90" "120 200" "230 230"; do
    set -- $p
    xdotool mousemove $(( X + $1 )) $(( top + $2 )) click 1
    sleep 0.1
done
# A vertical segment across the flower, then the mouse resting on the chart.
xdotool mousemove $(( X + 180 )) $(( top + 40 )) click 2
sleep 0.1
xdotool mousemove $(( X + 180 )) $(( top + 260 )) click 2
sleep 0.2
xdotool mousemove $(( X + 120 )) $(( top + 160 )) # the view redrawn, the line gone
sleep 0.2
xdotool mousemove $(( X + 336 + 140 )) $(( top + 150 ))
sleep 0.5
import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$out"
ok "screenshot written to $out"
close_program "$win"
