#!/usr/bin/env bash
# The installer and the zip, as a Windows user meets them, in a fresh Wine
# prefix on Xvfb: the folder carries every DLL the program needs and nothing
# else; the installer installs silently into Program Files with a Start-menu
# entry and an entry under installed programs; the program starts from that
# entry; the uninstaller leaves nothing behind; the zip's folder runs from
# anywhere, a folder with Polish letters in its name included.
# Usage: run_package_test.sh WINE_RUN BUILD_DIR
set -euo pipefail
wine_run=$(realpath "$1")
build=$(realpath "$2")
export VIRESKA_BUILD_DIR="$build"
self=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$self/../e2e" && pwd) # the X session's helpers
work=$(mktemp -d)
. "$here/session.sh"
start_xvfb 1600x1000

cmake --build "$build" --target windows_packages >"$work/packages.log" 2>&1 || {
    cat "$work/packages.log"; fail "the installer and the zip were not made"; }
setup=$(ls "$build"/vireska-*-setup.exe)
zip=$(ls "$build"/vireska-*-windows.zip)
ok "made $(basename "$setup") ($(( $(stat -c %s "$setup") / 1024 )) KiB) and $(basename "$zip") ($(( $(stat -c %s "$zip") / 1024 )) KiB)"

export VIRESKA_WINEPREFIX="$work/prefix"
export WINEPREFIX="$VIRESKA_WINEPREFIX" WINEDEBUG=-all
. "$self/wine-prefix.sh"
make_wine_prefix
system32="$WINEPREFIX/drive_c/windows/system32"

# Every DLL the folder's programs and plugins import is in the folder or the
# system's, and every DLL at the folder's top is imported by one of them.
unzip -q "$zip" -d "$work/unpacked"
folder="$work/unpacked/Vireska"
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'; }
ls "$folder" | tr 'A-Z' 'a-z' >"$work/shipped"   # Windows names ignore case
ls "$system32" | tr 'A-Z' 'a-z' >"$work/system"
: >"$work/imported"
while IFS= read -r binary; do
    for dll in $(imports "$binary"); do
        echo "$dll" >>"$work/imported"
        case "$dll" in api-ms-win-* | ext-ms-*) continue ;; esac # the system's API sets
        if ! grep -qx "$dll" "$work/shipped" "$work/system"; then
            fail "$(basename "$binary") needs $dll, which is neither in the folder nor the system's"
        fi
    done
done < <(find "$folder" -name '*.exe' -o -name '*.dll')
for dll in "$folder"/*.dll; do
    grep -qx "$(basename "$dll" | tr 'A-Z' 'a-z')" "$work/imported" || fail "$(basename "$dll") is in the folder, but nothing needs it"
done
ok "the folder carries every DLL its programs need, and no other"

# Installed silently, as an administrator's deployment does.
"$wine_run" "$setup" /S
installed="$WINEPREFIX/drive_c/Program Files/Vireska"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vireska.lnk"
[ -f "$installed/vireska.exe" ] || fail "nothing installed in Program Files\\Vireska"
[ -f "$link" ] || fail "no Start-menu entry named Vireska"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vireska'
"$WINE" reg query "$key" /v DisplayName 2>/dev/null | grep -q 'Vireska' || fail "not listed under installed programs"
diff <(cd "$folder" && find . -type f | sort) <(cd "$installed" && find . -type f ! -name uninstall.exe | sort) ||
    fail "Program Files holds other files than the zip"
ok "installed into Program Files, with a Start-menu entry and an entry under installed programs"

# Started from its Start-menu entry, as a user does.
"$WINE" start /unix "$link" >/dev/null 2>&1 &
win=$(find_window '^Vireska$' 60) || true
[ -n "$win" ] || fail "the Start-menu entry started no window titled Vireska"
prog_pid=$(pgrep -f 'Vireska\\vireska.exe|Vireska/vireska.exe' | head -n 1) || true
/usr/bin/python3 "$here/xclose.py" "$win"
wait_gone '^Vireska$' 20 || fail "the window started from the Start menu did not close"
prog_pid=""
ok "started from the Start-menu entry, and closed"

# Uninstalled silently: the uninstaller runs from a copy of itself.
"$wine_run" "$installed/uninstall.exe" /S
for _ in $(seq 300); do [ -e "$installed" ] || break; sleep 0.1; done
[ ! -e "$installed" ] || fail "the uninstaller left $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$link" ] || fail "the uninstaller left the Start-menu entry"
"$WINE" reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left the entry under installed programs"
ok "uninstalled: nothing left in Program Files, the Start menu or the registry"

# The zip's folder, moved anywhere, runs as it is.
portable="$work/Przenośne programy/Vireska"
mkdir -p "$(dirname "$portable")"
mv "$folder" "$portable"
"$wine_run" "$portable/vireska.exe" >"$work/portable.log" 2>&1 &
prog_pid=$!
win=$(find_window '^Vireska$' 60) || true
[ -n "$win" ] || fail "the zip's folder started no window"
close_program "$win"
ok "the zip's folder runs from a folder of any name"
echo "1 passed, 0 failed"
