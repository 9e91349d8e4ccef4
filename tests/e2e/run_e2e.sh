#!/usr/bin/env bash
# Starts the real program under Xvfb, drives it with real X input events and
# checks what it shows. Usage: run_e2e.sh PATH_TO_VIRESKA DATA_DIR
set -euo pipefail
prog=$(realpath "$1")
data=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/session.sh"
start_xvfb 1280x800

"$prog" >"$work/prog.log" 2>&1 &
prog_pid=$!
win=$(find_window '^Vireska$' 20) || true
[ -n "$win" ] || fail "no window titled Vireska"
ok "window $win shown"

eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X,$Y" = "192,114" ] || fail "window at $X,$Y, not 192,114"
[ "$WIDTH" = 673 ] || fail "client width $WIDTH, not 673"
menu=$(( HEIGHT - 324 ))
[ "$menu" -gt 10 ] && [ "$menu" -lt 50 ] || fail "menu bar height $menu"
ok "geometry $X,$Y ${WIDTH}x$HEIGHT, menu bar $menu"
# The window's icon, in the sizes a window manager draws it at.
icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) " ] || fail "window icons: $icons"
ok "window icon in 16, 32 and 48 pixels"

top=$(( Y + menu ))
chart_black() { [ "$(colours "$1" 330 300 $(( X + 336 )) "$top")" = "#000000" ]; }
shot_until "$work/start.png" chart_black "$work/start.png"
chart=$(colours "$work/start.png" 330 300 $(( X + 336 )) "$top")
[ "$chart" = "#000000" ] || fail "chart is not solid black: $chart"
ok "chart solid black"
background=$(pixel "$work/start.png" $(( X + 333 )) $(( top + 10 )))
view=$(colours "$work/start.png" 330 300 "$X" "$top")
[ "$view" = "$background" ] || fail "view shows $view, not the window background $background"
[ "$background" != "#000000" ] || fail "window background is black"
ok "view shows the window background $background"

xdotool windowfocus --sync "$win"
xdotool key alt+p
help=$(find_window '^Opis programu$' 10) || true
[ -n "$help" ] || fail "Alt+P showed no 'Opis programu' box"
ok "help box $help shown"
xdotool windowfocus --sync "$help"
xdotool key Return
wait_gone '^Opis programu$' 10 || fail "Enter did not close the help box"
ok "help box closed with Enter"

# Obraz > Otwórz by the access keys, then a photo typed into the dialog.
djpeg -dct float -outfile "$work/expected.ppm" "$data/jpeg/testorig.jpg"
open_by_menu "$win" "$data/jpeg/testorig.jpg"
shot_until "$work/loaded.png" shows "$work/loaded.png" "$work/expected.ppm" 227 149 "$X" "$top"
diff=$(differing "$work/loaded.png" "$work/expected.ppm" 227 149 "$X" "$top")
[ "$diff" = 0 ] || fail "the view does not show the photo's pixels ($diff differ)"
rest=$(colours "$work/loaded.png" 100 300 $(( X + 230 )) "$top")
[ "$rest" = "$background" ] || fail "beside the photo the view shows $rest"
chart=$(colours "$work/loaded.png" 330 300 $(( X + 336 )) "$top")
[ "$chart" = "#000000" ] || fail "loading changed the chart: $chart"
ok "the view shows the photo unscaled at its top-left corner"

# A left click samples the pixel: the chart is no longer black.
xdotool mousemove $(( X + 50 )) $(( top + 50 )) click 1
shot_until "$work/sampled.png" eval '! chart_black "$work/sampled.png"'
! chart_black "$work/sampled.png" ||
    fail "a click on the photo drew nothing on the chart"
ok "a left click added a sample to the chart"

# A right-button drag by (20, 10) moves the photo with the mouse.
xdotool mousemove $(( X + 100 )) $(( top + 100 ))
xdotool mousedown 3
xdotool mousemove $(( X + 110 )) $(( top + 105 ))
xdotool mousemove $(( X + 120 )) $(( top + 110 ))
xdotool mouseup 3
convert "$work/expected.ppm" -crop 207x139+0+0 +repage "$work/expected-part.ppm"
moved=("$work/dragged.png" "$work/expected-part.ppm" 207 139 $(( X + 20 )) $(( top + 10 )))
shot_until "$work/dragged.png" shows "${moved[@]}"
diff=$(differing "${moved[@]}")
[ "$diff" = 0 ] || fail "after the drag the photo is not at (20, 10) ($diff pixels differ)"
uncovered=$(pixel "$work/dragged.png" $(( X + 5 )) $(( top + 5 )))
[ "$uncovered" = "#505073" ] || fail "the uncovered view shows $uncovered, not rgb(80, 80, 115)"
ok "a right drag moved the photo by (20, 10)"

# Hovering the chart shows the sample's read-out box.
xdotool mousemove $(( X + 336 + 10 )) $(( top + 150 ))
shot_until "$work/hover.png" pixel_is "$work/hover.png" $(( X + 336 + 275 )) $(( top + 115 )) "#FFFFFF"
box=$(pixel "$work/hover.png" $(( X + 336 + 275 )) $(( top + 115 )))
[ "$box" = "#FFFFFF" ] || fail "hovering the chart showed no read-out box ($box)"
ok "hovering the chart shows the read-out"

close_program "$win"
echo "1 passed, 0 failed"
