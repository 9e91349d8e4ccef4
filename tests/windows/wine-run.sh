#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, as CTest's emulator for the
# windows preset: wine-run.sh PROGRAM.exe [ARGS...]
#
# - One Wine prefix per build folder (VIRESKA_WINEPREFIX to choose another),
#   made on first use, with the folders of Qt's, libjpeg's and MinGW's DLLs
#   on the program's PATH.
# - Wine hands no QT_* variable from Linux to the program (it would confuse a
#   Windows Qt); the wrapper passes ours on as WINEQT_*, which Wine renames.
# - Output goes through a file: Wine's helper processes inherit and keep
#   open whatever pipe the program's output went to, and CTest would wait
#   for them. Qt Test's report is lost on such a stdout under Wine: a test
#   program (tst_*) writes it to a file of its own (-o), shown afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
shift
# The build folder: the program's, or VIRESKA_BUILD_DIR for one outside it.
build=${VIRESKA_BUILD_DIR:-$(cd "$(dirname "$program")" && while [ "$PWD" != / ] && [ ! -f CMakeCache.txt ]; do cd ..; done; pwd)}
source "$build/wine-env.sh" # WINEPATH: the folders of the DLLs, written by CMake

export WINEPREFIX=${VIRESKA_WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer prompts
source "$here/wine-prefix.sh"
make_wine_prefix

while IFS='=' read -r name value; do
    case "$name" in QT_*) export "WINE$name=$value" ;; esac
done < <(env)

out=$(mktemp)
report=$(mktemp)
trap 'rm -f "$out" "$report"' EXIT
case "$(basename "$program")" in
    tst_*) set -- "$@" -o "Z:$report,txt" ;;
esac
status=0
"$WINE" "$program" "$@" >"$out" 2>&1 </dev/null || status=$?
grep -v "^wine: Read access denied for device" "$out" || true
cat "$report"
exit "$status"
