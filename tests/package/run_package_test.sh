#!/usr/bin/env bash
# Builds the .deb from a configured build folder, checks its files and
# metadata, unpacks it into a temporary root and starts the unpacked
# program under Xvfb. Installs nothing into the machine.
# Usage: run_package_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")/../e2e" && pwd)
work=$(mktemp -d)
. "$here/session.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/vireska_*.deb)
ok "built $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/files"
for f in usr/bin/vireska usr/share/applications/org.example.Vireska.desktop \
    usr/share/metainfo/org.example.Vireska.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/vireska.svg usr/share/doc/vireska/copyright \
    usr/share/doc/vireska/changelog.gz usr/share/man/man1/vireska.1.gz; do
    grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
for size in 16 32 48 64 128 256; do
    grep -qx "usr/share/icons/hicolor/${size}x$size/apps/vireska.png" "$work/files" ||
        fail "the package lacks the ${size} pixel icon"
done
ok "the package holds the program, its desktop entry, metainfo, icons and documents"

[ "$(dpkg-deb -f "$deb" Package)" = vireska ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libjpeg62-turbo qt6-qpa-plugins fonts-dejavu-extra; do
    [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
ok "Depends: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *qt6-wayland* ]] || fail "Recommends lacks qt6-wayland: $recommends"
ok "Recommends: $recommends"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.example.Vireska.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.example.Vireska.metainfo.xml" ||
    fail "appstreamcli validate"
lintian --fail-on error "$deb" || fail "lintian reports errors"
ok "desktop entry, metainfo and package are valid"

start_xvfb 1280x800
"$work/root/usr/bin/vireska" >"$work/prog.log" 2>&1 &
prog_pid=$!
win=$(find_window '^Vireska$' 20) || true
[ -n "$win" ] || { cat "$work/prog.log"; fail "the unpacked program showed no Vireska window"; }
ok "the unpacked program shows its window"
close_program "$win"
echo "1 passed, 0 failed"
