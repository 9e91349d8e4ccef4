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
        # Once in a while the first wineboot of a fresh prefix fails at
        # once (seen on CI's first Windows test, never again in that build
        # folder): a server half up or going down is stopped and it is tried
        # again, its output kept for the last try.
        log=$(mktemp)
        for attempt in 1 2 3; do
            [ -f "$WINEPREFIX/.made" ] && break
            rm -rf "$WINEPREFIX"
            if WINEDEBUG=-all "$WINE" wineboot -i >"$log" 2>&1 </dev/null && "$WINESERVER" -w; then
                touch "$WINEPREFIX/.made"
            else
                "$WINESERVER" -k >/dev/null 2>&1 </dev/null || true
                [ "$attempt" = 3 ] && cat "$log" >&2
                sleep 2
            fi
        done
        rm -f "$log"
    ) 9>"$WINEPREFIX.lock"
    "$WINESERVER" -p60 >/dev/null 2>&1 </dev/null || true
}
