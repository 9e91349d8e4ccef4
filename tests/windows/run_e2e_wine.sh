#!/usr/bin/env bash
# The real vireska.exe, in the folder the installer and the zip hold, under
# Wine on Xvfb, driven with real X input at a display resolution: the menu by
# its access keys, the help box, the open dialog, the picture's pixels in
# whole blocks, read-outs at several pixels, a left click and a middle-click
# segment on the chart, a right drag, the chart's read-out, a damaged file's
# message box, a drop from another Windows program of a photo named in
# Polish and Chinese, and a normal exit that left nothing in the registry.
# Usage: run_e2e_wine.sh WINE_RUN BUILD_DIR DRAG_SOURCE DPI BLOCK [SCREENSHOT]
set -euo pipefail
wine_run=$(realpath "$1")
build=$(realpath "$2")
export VIRESKA_BUILD_DIR="$build"
drag_source=$(realpath "$3")
dpi=$4
b=$5
shot=${6:-}
self=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$self/../e2e" && pwd) # the X session's helpers
work=$(mktemp -d)
. "$here/session.sh"
start_xvfb 2000x1400
folder="$work/Vireska"
cmake --install "$build" --prefix "$folder" >/dev/null || fail "the program's folder was not made"

# A Wine prefix of this run's own, at this resolution.
export VIRESKA_WINEPREFIX="$work/prefix"
export WINEPREFIX="$VIRESKA_WINEPREFIX" WINEDEBUG=-all
. "$self/wine-prefix.sh"
make_wine_prefix
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

# A 400 x 350 picture whose every pixel tells where it is.
python3 "$here/where_bmp.py" "$work/where.bmp" 400 350
printf 'no JPEG at all, whatever its name says' >"$work/damaged.jpg"
colour_at() { printf '#%02X%02X%02X' $(( $1 % 256 )) $(( $2 % 256 )) $(( (3 * $1 + 5 * $2) % 256 )); }
# A picture pixel's first device pixel, in the view.
at() { echo $(( X + $1 * b )) $(( top + $2 * b )); }
# Moves the pointer to a screen position as a hand does, coming from a few
# pixels aside: Wine hands on no move to where the pointer was last seen.
move_to() {
    xdotool mousemove $(( $1 + 3 * b )) $(( $2 + 2 * b ))
    sleep 0.2
    xdotool mousemove "$1" "$2"
    sleep 0.3
}
point_at() { move_to $(at "$1" "$2"); }
# The colour of the chart read-out's swatch, the pointer at chart column $1,
# once it is $2 (or after the wait, whatever it shows).
chart_swatch() {
    move_to $(( X + (336 + $1) * b )) $(( top + 200 * b ))
    local at=($(( X + (336 + 322) * b )) $(( top + 30 * b )))
    shot_until "$work/chart.png" pixel_is "$work/chart.png" "${at[@]}" "$2"
    pixel "$work/chart.png" "${at[@]}"
}

"$wine_run" "$folder/vireska.exe" >"$work/prog.log" 2>&1 &
prog_pid=$!
win=$(find_window '^Vireska$' 60) || true
[ -n "$win" ] || { cat "$work/prog.log"; fail "no window titled Vireska"; }
# At an odd device position, which logical pixels cannot tell exactly.
xdotool windowmove --sync "$win" 301 201
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = $(( 673 * b )) ] || fail "at $dpi dpi the window is $WIDTH wide, not 673 x $b"
sleep 1
import -window root "$work/start.png"
# The view and the chart begin below the menu bar, whose height is the
# system's font's: the first row of the (black) chart.
menu=$(convert "$work/start.png" -crop "1x$(( 60 * b ))+$(( X + 340 * b ))+$Y" +repage -depth 8 txt:- |
       awk -F'[,:]' '/#000000/ && !found { print $2; found = 1 }')
[ -n "$menu" ] && [ "$menu" -gt $(( 10 * b )) ] || fail "no menu bar above the chart ($menu)"
top=$(( Y + menu ))
ok "at $dpi dpi the window is ${WIDTH}x$HEIGHT: blocks of $b, menu bar $menu"
chart=$(colours "$work/start.png" $(( 330 * b )) $(( 300 * b )) $(( X + 336 * b )) "$top")
[ "$chart" = "#000000" ] || fail "chart is not solid black: $chart"
ok "chart solid black"

xdotool windowfocus --sync "$win"
xdotool key alt+p
help=$(find_window '^Opis programu$' 20) || true
[ -n "$help" ] || fail "Alt+P showed no 'Opis programu' box"
xdotool windowfocus --sync "$help"
xdotool key Return
wait_gone '^Opis programu$' 10 || fail "Enter did not close the help box"
ok "help box shown by Alt+P and closed with Enter"

open_position_picture "$win" "Z:$work/where.bmp"
ok "opened through Obraz > Otwórz; the view shows the picture in blocks of $b"

# Read-outs: the swatch shows the pixel under the pointer, at every device
# pixel of its block, its first and last rows and columns, the pointer
# coming in from the chart. Each from the pixel beside it first, whose
# read-out differs: the frame awaited is then the one that answers this move.
swatch_at=($(( X + 300 * b )) $(( top + 90 * b )))
for p in "10 20" "123 77" "201 150" "99 3"; do
    set -- $p
    for dy in $(seq 0 $(( b - 1 ))); do
        for dx in $(seq 0 $(( b - 1 ))); do
            for x in $(( $1 + 1 )) "$1"; do
                xdotool mousemove $(( X + 500 * b )) $(( top + 250 * b ))
                sleep 0.2
                xdotool mousemove $(( X + x * b + dx )) $(( top + $2 * b + dy ))
                shot_until "$work/hover.png" pixel_is "$work/hover.png" "${swatch_at[@]}" "$(colour_at "$x" "$2")"
                swatch=$(pixel "$work/hover.png" "${swatch_at[@]}")
                [ "$swatch" = "$(colour_at "$x" "$2")" ] ||
                    fail "pixel ($x, $2) at device +($dx, $dy) reads $swatch, not $(colour_at "$x" "$2")"
            done
        done
    done
done
ok "the read-out shows the pixel under the pointer at every device pixel of four pixels' blocks"

# A left click samples (201, 150).
point_at 201 150
xdotool click 1
sampled=$(chart_swatch 10 "$(colour_at 201 150)")
[ "$sampled" = "$(colour_at 201 150)" ] || fail "the click sampled $sampled, not pixel (201, 150)"
ok "a left click sampled pixel (201, 150); the chart shows its read-out"

# A middle click at each end of a vertical segment adds its 11 pixels: the
# newest sample, the segment's last, is the read-out's near the chart's end.
point_at 40 60
xdotool click 2
sleep 0.3
point_at 40 70
xdotool click 2
newest=$(chart_swatch 300 "$(colour_at 40 70)")
[ "$newest" = "$(colour_at 40 70)" ] || fail "after the segment the newest sample is $newest, not pixel (40, 70)"
ok "a middle-click segment added its pixels"

# A right drag by (20, 10) picture pixels moves the picture with the mouse.
point_at 100 100
xdotool mousedown 3
xdotool mousemove $(at 110 105)
xdotool mousemove $(at 120 110)
sleep 0.2
xdotool mouseup 3
convert "$work/where.bmp" -crop 250x290+0+0 +repage -sample "$(( 100 * b ))%" "$work/expected-moved.ppm"
moved=("$work/dragged.png" "$work/expected-moved.ppm" $(( 250 * b )) $(( 290 * b )) $(( X + 20 * b )) $(( top + 10 * b )))
shot_until "$work/dragged.png" shows "${moved[@]}"
diff=$(differing "${moved[@]}")
[ "$diff" = 0 ] || fail "after the drag the picture is not at (20, 10) ($diff device pixels differ)"
status_bar() { convert "$1" -crop "$(( 300 * b ))x$(( 16 * b ))+$X+$(( Y + HEIGHT - 18 * b ))" +repage "$2"; }
status_bar "$work/start.png" "$work/status-before.png"
status_bar "$work/dragged.png" "$work/status-after.png"
changed=$(compare -metric AE "$work/status-before.png" "$work/status-after.png" null: 2>&1) || true
[ "$changed" != 0 ] || fail "the status bar shows no offset after the drag"
ok "a right drag moved the picture by (20, 10); the status bar shows it"
[ -n "$shot" ] && cp "$work/dragged.png" "$shot"

# A damaged file: a message box over the window, and the window goes on.
open_by_menu "$win" "Z:$work/damaged.jpg"
box=""
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Vireska$' 2>/dev/null | grep -vx "$win" | head -n 1) || true
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "a damaged file showed no message box"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Vireska$' 2>/dev/null | grep -vxq "$win" || break
    sleep 0.1
done
ok "a damaged file's message box shown and closed with Enter"

# A drop from another program, as from Explorer: the photo opens, taken as
# a copy.
photo="$work/zdjęcie 照片.jpg"
cp "$self/../data/jpeg/testorig.jpg" "$photo"
"$wine_run" "$drag_source" "Z:$photo" >"$work/drag.log" 2>&1 &
source_win=$(find_window '^drag source$' 60) || true
[ -n "$source_win" ] || fail "the drag source showed no window"
xdotool windowmove --sync "$source_win" $(( X + WIDTH + 40 )) "$Y"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$source_win" | sed 's/^/SOURCE_/')"
xdotool mousemove $(( SOURCE_X + 40 )) $(( SOURCE_Y + 40 ))
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(( SOURCE_X + 40 - step * (SOURCE_X - X - 60 * b) / 8 )) $(( SOURCE_Y + 40 + step * 10 * b ))
    sleep 0.15
done
xdotool mouseup 1
for _ in $(seq 100); do grep -q . "$work/drag.log" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
tr -d "\r" <"$work/drag.log" | grep -qx copy || fail "the drop was not taken as a copy: $(cat "$work/drag.log")"
djpeg -dct float -outfile "$work/photo.ppm" "$photo"
convert "$work/photo.ppm" -sample "$(( 100 * b ))%" "$work/photo-blocks.ppm"
dropped=("$work/dropped.png" "$work/photo-blocks.ppm" $(( 227 * b )) $(( 149 * b )) "$X" "$top")
shot_until "$work/dropped.png" shows "${dropped[@]}"
diff=$(differing "${dropped[@]}")
[ "$diff" = 0 ] || fail "the dropped photo is not shown ($diff device pixels differ)"
ok "a drop from another program opened a photo named in Polish and Chinese, taken as a copy"

close_program "$win"
if "$WINE" reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
    fail "the program left HKEY_CURRENT_USER\\Software\\QtProject in the registry"
fi
ok "nothing of Qt's in the registry"
echo "1 passed, 0 failed"
