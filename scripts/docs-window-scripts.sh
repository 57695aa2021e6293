#!/usr/bin/env bash
# Makes docs/window-scripts.png: the window with names typed in Arabic,
# Hebrew, Vietnamese, Thai, Japanese and Hindi, the last field still being
# edited (its shaped line under it), on a virtual X server.
#
# usage: scripts/docs-window-scripts.sh [PROGRAM]   (default build-test/src/app/tovira-qr)
set -euo pipefail
export LC_ALL=C.UTF-8  # the helpers step through characters, not bytes
root=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$root/build-test/src/app/tovira-qr}
[[ -x $app ]] || { echo "no program at $app (build the tovira-qr target first)" >&2; exit 2; }
if [[ -z "${TOVIRA_INSIDE_X:-}" ]]; then
  exec env TOVIRA_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

artifacts=$(mktemp -d "${TMPDIR:-/tmp}/tovira-docs.XXXXXX")
# shellcheck source=../tests/e2e/window_helpers.sh
source "$root/tests/e2e/window_helpers.sh"
start_workspace docs-scripts
trap 'stop "$app_pid"; rm -rf "$work" "$artifacts"' EXIT
use_fresh_config

# Forgets the keys bound to characters beyond ASCII, so the next names get
# keys of their own (there are fewer spare keys than characters in all).
unbind_keysyms() {
  python3 - <<'PY'
import ctypes
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
x.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
count = high.value - low.value + 1
table = x.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
for i in range(count):
    if table[i * per.value] & 0xFF000000 == 0x01000000:
        x.XChangeKeyboardMapping(display, low.value + i, 2, (ctypes.c_ulong * 2)(0, 0), 1)
x.XSync(display, 0)
PY
}

TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 30 "the first frame" has_rect "Generate QR Code"
window=$(find_window --pid "$app_pid" --name '^Tovira QR$')
focus "$window"

first="ليلى" middle="נועה" last="Nguyễn" nick="มะลิ" parent="山田 花子 / अनन्या"
bind_keysyms "$first$middle$last$nick" || fail "could not bind keys"
fill_form "First name" "$first" "Middle name" "$middle" "Last name" "$last" "Family name first" "[ ]" "Nick name" "$nick"
unbind_keysyms
bind_keysyms "$parent" || fail "could not bind keys"
next_field
fill_field "Parent / guardian name" "$parent"
for field in "First name" "Middle name" "Last name" "Nick name"; do
  [[ $field == "Last name" ]] && continue  # Vietnamese reads as typed: ImGui draws it
  wait_for 10 "'$field' drawn shaped" text_is "shaped: $field" over
done
wait_for 10 "the guardian's name shaped under its input" text_is "shaped: Parent / guardian name" under
sleep 0.5
import -window "$window" "$artifacts/window.png"
mkdir -p "$root/docs"
# A 64-colour palette keeps the file small while the text stays sharp.
convert "$artifacts/window.png" -strip +dither -colors 64 "PNG8:$root/docs/window-scripts.png"
ls -l "$root/docs/window-scripts.png"
