#!/usr/bin/env bash
# The window on a small laptop screen: 1366 x 768 at 125 % (Xft.dpi 120, the
# scale GLFW reads on X11). It must open within the screen, as large as the
# screen allows, and Ctrl+Q must end it cleanly.
#
# usage: window_fits_e2e.sh APP ARTIFACT_DIR
set -euo pipefail

screen_width=1366 screen_height=768
if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  # -noreset: the scale set below must outlast the helper that sets it.
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 ${screen_width}x${screen_height}x24 -noreset" \
    bash "$0" "$@"
fi

app=$1 artifacts=$2
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
start_workspace fits
use_fresh_config

# 125 %: what a desktop's display settings write to the root window's resources.
python3 - <<'PY' || fail "could not set Xft.dpi"
import ctypes
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
value = b"Xft.dpi:\t120\n"
x.XChangeProperty(display, x.XDefaultRootWindow(display), x.XInternAtom(display, b"RESOURCE_MANAGER", 0),
                  x.XInternAtom(display, b"STRING", 0), 8, 0, value, len(value))
x.XSync(display, 0)
PY

TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 30 "the first frame" has_rect "Generate QR Code"
window=$(find_window --pid "$app_pid" --name '^Tovira QR$')

geometry=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$geometry")
width=$(awk '/Width:/ { print $NF }' <<<"$geometry")
height=$(awk '/Height:/ { print $NF }' <<<"$geometry")
log "window at ${x},${y}, ${width} x ${height} on a ${screen_width} x ${screen_height} screen"
import -window root "$artifacts/laptop-125.png"
((x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height)) ||
  fail "the window (${width} x ${height} at ${x},${y}) does not fit the ${screen_width} x ${screen_height} screen"
# At 125 % the wanted 1100 points are 1375 pixels: only the screen's width
# holds it back. A window of 1100 pixels or less would mean the scale was lost.
((width > 1100)) || fail "the window is ${width} pixels wide: the 125 % scale did not take"
text_is layout "two columns" || fail "the window is too narrow for two columns: $(text_of layout)"

focus "$window"
xdotool key --delay 50 ctrl+q
quit_and_wait
log "PASS"
