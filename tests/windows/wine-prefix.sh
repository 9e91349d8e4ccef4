# Sourced: Wine's 64-bit loader as WINE, and make_wine_prefix, which makes
# the prefix WINEPREFIX names once (under a lock, for tests run side by side)
# and starts a wineserver that outlives each program by a minute, so that
# every later start is quick.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

make_wine_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.made" ]; then
            rm -rf "$WINEPREFIX"
            WINEDEBUG=-all "$WINE" wineboot -i >/dev/null 2>&1 </dev/null
            "$WINESERVER" -w
            touch "$WINEPREFIX/.made"
        fi
    ) 9>"$WINEPREFIX.lock"
    "$WINESERVER" -p60 >/dev/null 2>&1 </dev/null || true
}
