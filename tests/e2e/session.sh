# Shared by the end-to-end scripts: an X display of their own, finding and
# closing the program's windows, reading screenshots. Expects $work (a
# scratch folder) and $here (this folder) to be set; sets $prog_pid's cleanup.
xvfb_pid="" prog_pid=""
cleanup() {
    [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
ok() { echo "ok: $*"; }

# A display of our own: Xvfb picks a free number and tells it on fd 3.
start_xvfb() { # WIDTHxHEIGHT
    exec 3<> <(:)
    # -noreset: the server would otherwise reset whenever its last client left,
    # and refuse whoever connected during the reset.
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 20 dnum <&3 || fail "Xvfb did not start"
    export DISPLAY=":$dnum"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    export XDG_RUNTIME_DIR="$work"
}

wait_gone() { # name seconds
    for _ in $(seq "$(( $2 * 10 ))"); do
        xdotool search --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# A program's own window by its title: mapped, and listing WM_DELETE_WINDOW
# in its WM_PROTOCOLS, as a top-level window a user can close does. Qt's
# xcb plugin first makes an unmapped 1x1 client-leader window titled with
# the application's name, which a search by title alone can return.
# Retried rather than --sync: a search fails outright when a window (a menu
# closing, say) goes away while xdotool looks at it.
find_window() { # name seconds
    local candidate
    for _ in $(seq "$(( $2 * 10 ))"); do
        for candidate in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            if xprop -id "$candidate" WM_PROTOCOLS 2>/dev/null | grep -q WM_DELETE_WINDOW; then
                echo "$candidate"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
# Prints the colours found in a rectangle of the screenshot, one a line.
colours() { # file w h x y
    convert "$1" -crop "$2x$3+$4+$5" +repage -unique-colors -depth 8 txt:- |
        sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p'
}
pixel() { colours "$1" 1 1 "$2" "$3"; }

# Takes screenshots into FILE until the command after it holds (it reads
# FILE), for at most 20 s: on a busy machine the frame that answers an input
# may come late. The checks that follow read the last one, and say what
# went wrong.
shot_until() { # file command...
    local file=$1 deadline=$(( SECONDS + 20 ))
    shift
    while :; do
        import -window root "$file"
        "$@" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 0
        sleep 0.1
    done
}
# How many pixels of the screenshot's region differ from a picture's.
differing() { # file picture w h x y
    convert "$1" -crop "$3x$4+$5+$6" +repage "$work/region.ppm"
    compare -metric AE "$work/region.ppm" "$2" null: 2>&1 || true
}
shows() { [ "$(differing "$@")" = 0 ]; } # file picture w h x y
# Whether the screenshot's pixel at x, y is the colour given.
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; } # file x y colour

# Opens a file through Obraz > Otwórz, by the access keys and a typed name.
open_by_menu() { # window file
    xdotool windowfocus --sync "$1"
    xdotool key alt+o
    sleep 0.3
    xdotool key o
    dialog=$(find_window '^Otw' 10) || true
    [ -n "$dialog" ] || fail "Alt+O, O showed no open dialog"
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 10 "$2"
    xdotool key Return
    wait_gone '^Otw' 10 || fail "the open dialog did not close"
    sleep 0.5
}

# Opens the position picture ($work/where.bmp, by the name the program knows
# it by) through the menu; the view must show its first 270 x 300 pixels in
# blocks of $b from ($X, $top).
open_position_picture() { # window name
    convert "$work/where.bmp" -crop 270x300+0+0 +repage -sample "$(( 100 * b ))%" "$work/expected.ppm"
    local view=("$work/loaded.png" "$work/expected.ppm" $(( 270 * b )) $(( 300 * b )) "$X" "$top")
    local diff
    open_by_menu "$1" "$2"
    shot_until "$work/loaded.png" shows "${view[@]}"
    diff=$(differing "${view[@]}")
    [ "$diff" = 0 ] || fail "the view is not the picture in blocks of $b ($diff device pixels differ)"
}

# Asks the window to close as a window manager does; the program must end
# with exit code 0.
close_program() { # window
    /usr/bin/python3 "$here/xclose.py" "$1"
    for _ in $(seq 100); do kill -0 "$prog_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$prog_pid" 2>/dev/null && fail "program still running after its window was closed"
    set +e
    wait "$prog_pid"
    code=$?
    set -e
    prog_pid=""
    [ "$code" = 0 ] || fail "exit code $code"
    ok "closed with exit code 0"
}
