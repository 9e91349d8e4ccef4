#!/usr/bin/env bash
# The real program at a display scale factor, under Xvfb with real X input:
# the window runs at a whole block size, the view and the chart show every
# bitmap pixel as one block of device pixels, and a hover, a click and a
# drag at device positions inside a block handle that block's pixel.
# Usage: run_scaled.sh PATH_TO_VIRESKA FACTOR BLOCK
set -euo pipefail
prog=$(realpath "$1")
factor=$2
b=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/session.sh"
start_xvfb 2700x1700

# A 400 x 350 picture whose every pixel tells where it is:
# rgb(x mod 256, y mod 256, (3x + 5y) mod 256).
python3 "$here/where_bmp.py" "$work/where.bmp" 400 350
# Whether a region of a screenshot is made of whole b x b blocks of one colour.
in_blocks() { # file w h x y (device pixels)
    convert "$1" -crop "$2x$3+$4+$5" +repage "$work/region.png"
    convert "$work/region.png" -sample "$(( $2 / b ))x$(( $3 / b ))!" -sample "$2x$3!" "$work/blocks.png"
    [ "$(compare -metric AE "$work/region.png" "$work/blocks.png" null: 2>&1)" = 0 ]
}
colour_at() { printf '#%02X%02X%02X' $(( $1 % 256 )) $(( $2 % 256 )) $(( (3 * $1 + 5 * $2) % 256 )); }

QT_SCALE_FACTOR=$factor "$prog" >"$work/prog.log" 2>&1 &
prog_pid=$!
win=$(find_window '^Vireska$' 20) || true
[ -n "$win" ] || fail "no window titled Vireska"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = $(( 673 * b )) ] || fail "at $factor the window is $WIDTH wide, not 673 x $b"
menu=$(( HEIGHT - 324 * b ))
top=$(( Y + menu ))
ok "at QT_SCALE_FACTOR=$factor the window is ${WIDTH}x$HEIGHT: blocks of $b"

open_position_picture "$win" "$work/where.bmp"
ok "the view shows the picture in blocks of $b"

# The last device pixel of picture pixel (201, 150)'s block: the read-out's
# swatch shows that pixel, and a left click samples it.
xdotool mousemove $(( X + 202 * b - 1 )) $(( top + 151 * b - 1 ))
swatch_at=($(( X + 300 * b )) $(( top + 90 * b )))
shot_until "$work/hover.png" pixel_is "$work/hover.png" "${swatch_at[@]}" "$(colour_at 201 150)"
swatch=$(pixel "$work/hover.png" "${swatch_at[@]}")
[ "$swatch" = "$(colour_at 201 150)" ] ||
    fail "hovering device ($(( 202 * b - 1 )), $(( 151 * b - 1 ))) reads $swatch, not pixel (201, 150)"
ok "a hover at the block's last device pixel reads its pixel"
in_blocks "$work/hover.png" $(( 60 * b )) $(( 110 * b )) $(( X + 270 * b )) "$top" ||
    fail "the read-out box is not drawn in whole blocks"
ok "the read-out box, its texts included, is drawn in whole blocks"

xdotool click 1
xdotool mousemove $(( X + 336 * b + 10 * b )) $(( top + 200 * b ))
chart_swatch_at=($(( X + (336 + 322) * b )) $(( top + 30 * b )))
shot_until "$work/chart.png" pixel_is "$work/chart.png" "${chart_swatch_at[@]}" "$(colour_at 201 150)"
sampled=$(pixel "$work/chart.png" "${chart_swatch_at[@]}")
[ "$sampled" = "$(colour_at 201 150)" ] || fail "the click sampled $sampled, not pixel (201, 150)"
in_blocks "$work/chart.png" $(( 330 * b )) $(( 300 * b )) $(( X + 336 * b )) "$top" ||
    fail "the chart is not drawn in whole blocks"
ok "the click sampled pixel (201, 150); the chart is drawn in blocks of $b"

# A right drag by (-45, +27) device pixels from (200, 150)'s first device
# pixel moves the picture by the whole pixels the pointer crossed.
fx=$(( 200 * b )) fy=$(( 150 * b ))
xdotool mousemove $(( X + fx )) $(( top + fy ))
sleep 0.2
xdotool mousedown 3
xdotool mousemove $(( X + fx - 45 )) $(( top + fy + 27 ))
sleep 0.2
xdotool mouseup 3
floor_div() { echo $(( ($1 - ($1 % $2 + $2) % $2) / $2 )); }
ox=$(( $(floor_div $(( fx - 45 )) "$b") - 200 )) oy=$(( $(floor_div $(( fy + 27 )) "$b") - 150 ))
convert "$work/where.bmp" -crop "270x$(( 300 - oy ))+$(( -ox ))+0" +repage -sample "$(( 100 * b ))%" "$work/expected-moved.ppm"
moved=("$work/dragged.png" "$work/expected-moved.ppm" $(( 270 * b )) $(( (300 - oy) * b )) "$X" $(( top + oy * b )))
shot_until "$work/dragged.png" shows "${moved[@]}"
diff=$(differing "${moved[@]}")
[ "$diff" = 0 ] || fail "after the drag the picture is not at ($ox, $oy) ($diff device pixels differ)"
ok "the drag moved the picture by ($ox, $oy)"

close_program "$win"
echo "1 passed, 0 failed"
