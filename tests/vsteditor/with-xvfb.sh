#!/usr/bin/env bash
# Runs a command on a private virtual X display that has a small window manager (twm): a JUCE
# window on a display without one fails with an X BadAtom error.
set -euo pipefail
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup()
{
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number once it accepts connections. The number is taken well above
# :0, on which every JUCE program without DISPLAY (the tests that run without a display) would
# otherwise connect, and lose its connection when this display goes; a number in use makes
# Xvfb exit at once, and the next one is tried.
display=$((100 + RANDOM % 800))
for _ in $(seq 1 20); do
    : >"$work/display"
    Xvfb ":$display" -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -s "$work/display" ] && break
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    display=$((display + 1))
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# twm with every font set to "fixed", which Xvfb always has built in (no font packages needed),
# placing new windows itself instead of waiting for a click, without title bars. The start-up
# pause lets it take the root window before the command runs.
{
    for f in TitleFont ResizeFont MenuFont IconFont IconManagerFont; do echo "$f \"fixed\""; done
    echo "RandomPlacement"
    echo "NoTitle"
} >"$work/twmrc"
twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
wm_pid=$!
sleep 1
kill -0 "$wm_pid" 2>/dev/null || { cat "$work/twm.log" >&2; exit 1; }

"$@"
