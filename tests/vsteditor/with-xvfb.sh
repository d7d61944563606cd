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

# A free display from :20 up, never :0: a program started without DISPLAY (JUCE falls back to
# ":0.0") must not find this server, or it dies with it when this test ends. Xvfb refuses a
# number another server holds; it writes the number once it accepts connections.
display=""
for n in $(seq 20 200); do
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$work/display"
    Xvfb ":$n" -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -s "$work/display" ]; then
        display="$n"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
done
[ -n "$display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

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
