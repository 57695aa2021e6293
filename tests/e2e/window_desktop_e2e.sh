#!/usr/bin/env bash
# The window as a desktop program under Xvfb, with a fake desktop portal
# (tests/app/fake_portal.py) on a private session bus:
#  - its icon (_NET_WM_ICON) holds the desktop entry's SVG rendered at every
#    size the build embeds, pixel for pixel;
#  - it opens light when the portal prefers light, and dark, without delay
#    beyond the time limit, when the portal takes the question and never
#    answers.
# The light window's screenshot is kept in the artifacts folder.
#
# usage: window_desktop_e2e.sh APP FAKE_PORTAL BUS_CONFIG ICON_SVG ARTIFACT_DIR SIZE...
set -euo pipefail

if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

app=$1 fake_portal=$2 bus_config=$3 svg=$4 artifacts=$5
shift 5
sizes=("$@")
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
start_workspace desktop
portal_pid="" bus_pid=""
trap 'stop "$app_pid"; stop "$portal_pid"; stop "$bus_pid"; rm -rf "$work"' EXIT
use_fresh_config

dbus-daemon --config-file="$bus_config" --nofork --print-address >"$work/bus.out" 2>"$work/bus.err" &
bus_pid=$!
DBUS_SESSION_BUS_ADDRESS=$(first_line 10 "$work/bus.out") ||
  fail "dbus-daemon gave no address within 10 s: $(cat "$work/bus.err")"
export DBUS_SESSION_BUS_ADDRESS

# start_with_portal OPTION...: the fake portal answering so, then the
# program; sets `window` once the first frame is drawn.
start_with_portal() {
  stop "$app_pid"
  stop "$portal_pid"
  rm -f "$rects"
  /usr/bin/python3 "$fake_portal" "$@" >"$work/portal.out" 2>"$work/portal.err" &
  portal_pid=$!
  wait_for 20 "the fake portal" grep -qx ready "$work/portal.out"
  TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wait_for 30 "the first frame" has_rect "Generate QR Code"
  window=$(find_window --pid "$app_pid" --name '^Tovira QR$')
  sleep 0.3  # a frame or two more, so the screenshot shows the settled window
}

# brightness NAME: the window's mean brightness, 0 (black) to 1 (white);
# the screenshot stays in the artifacts as NAME.png.
brightness() {
  import -window "$window" "$artifacts/$1.png" || fail "no screenshot of the window"
  convert "$artifacts/$1.png" -colorspace Gray -format '%[fx:mean]' info:
}

# --- light, with the icon checked on the way -----------------------------
start_with_portal --color-scheme 2
xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon.txt" ||
  fail "xprop could not read the window's _NET_WM_ICON"
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" -o "$work/expected-$size.png" "$svg"
  convert "$work/expected-$size.png" -depth 8 "rgba:$work/expected-$size.rgba"
done
# _NET_WM_ICON is width, height and width x height ARGB pixels, per image.
/usr/bin/python3 - "$work/icon.txt" "$work" "${sizes[@]}" <<'PY' || fail "the window's icon is not the SVG's"
import re, sys
text, work, sizes = open(sys.argv[1]).read(), sys.argv[2], [int(s) for s in sys.argv[3:]]
values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
found = {}
while len(values) >= 2:
    width, height = values[0], values[1]
    found[(width, height)] = values[2:2 + width * height]
    values = values[2 + width * height:]
print("e2e: window icon sizes", sorted(found), file=sys.stderr)
if sorted(found) != [(s, s) for s in sizes]:
    sys.exit(f"icon sizes {sorted(found)}, expected {[(s, s) for s in sizes]}")
for size in sizes:
    rgba = open(f"{work}/expected-{size}.rgba", "rb").read()
    expected = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2] for i in range(0, len(rgba), 4)]
    if found[(size, size)] != expected:
        sys.exit(f"the {size} px icon differs from the SVG rendered at {size} px")
PY
light=$(brightness window-light)
log "light window: mean brightness $light"
awk -v b="$light" 'BEGIN { exit !(b > 0.6) }' || fail "the window is not light (mean brightness $light)"

# --- a portal that never answers: dark -----------------------------------
started=$SECONDS
start_with_portal --silent
dark=$(brightness window-dark)
log "dark window: mean brightness $dark, up in $((SECONDS - started)) s"
awk -v b="$dark" 'BEGIN { exit !(b < 0.4) }' || fail "the window is not dark (mean brightness $dark)"
log "PASS"
