#!/usr/bin/env bash
# Runs a Windows test program under wine64 in the prefix ROZ_WINEPREFIX:
#   wine-run.sh [--display] PROGRAM.exe ARGS...
# Without --display the program gets no display at all; with it, a virtual X server (xvfb-run).
set -euo pipefail
mode=headless
if [ "${1:-}" = "--display" ]; then
    mode=display
    shift
fi

export WINEPREFIX="${ROZ_WINEPREFIX:?ROZ_WINEPREFIX must name the wine prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs while the prefix is made, and no debugger: wine's debugger
# ends a program that crashes with status 0, which would pass the test.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
mkdir -p "$WINEPREFIX"

# A wine server left running from a run without a display makes the next run with one fail (and
# the other way round): stop the prefix's server whenever the mode changes, and before every run
# with a display, whose virtual X server is a new one each time.
mode_file="$WINEPREFIX/.roz-display-mode"
if [ "$mode" = display ] || [ "$(cat "$mode_file" 2>/dev/null || true)" != "$mode" ]; then
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    echo "$mode" >"$mode_file"
fi

if [ "$mode" = display ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$wine" "$@"
else
    exec env -u DISPLAY -u WAYLAND_DISPLAY "$wine" "$@"
fi
