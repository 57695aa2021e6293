#!/usr/bin/env bash
# End-to-end test of printing over Bluetooth LE from the window, under Xvfb:
# a fake BlueZ on a private D-Bus bus advertises the printer (and a second
# printer to choose against) and relays its frames to the simulator. A fresh
# program with no remembered printer scans, the BLE entry is picked from the
# printer list by its label, the label is printed, and the printed page must
# scan (zbarimg) to the link of the typed record. Prints the time from the
# click on "Scan for printers" to the BLE entry in the list.
#
# usage: window_ble_e2e.sh APP SIMULATOR EXPECTED_URI_TOOL FAKE_BLUEZ BUS_CONFIG ARTIFACT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

app=$1 sim=$2 expected_tool=$3 fake_bluez=$4 bus_config=$5 artifacts=$6
mkdir -p "$artifacts"
rm -f "$artifacts"/failure*
work=$(mktemp -d "${TMPDIR:-/tmp}/tovira-ble-e2e.XXXXXX")
rects=$work/rects.txt
app_pid="" fake_pid="" bus_pid=""
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"

cleanup() {
  stop "$app_pid"
  stop "$fake_pid"
  stop "$bus_pid"
  rm -rf "$work"
}
trap cleanup EXIT

printer_path=/org/bluez/hci0/dev_C0_11_22_33_44_55
printer_label="Niimbot BLE (M2_H-1234)"

# --- a private system bus with the fake BlueZ on it ---------------------------
dbus-daemon --config-file="$bus_config" --nofork --print-address >"$work/bus.out" 2>"$work/bus.err" &
bus_pid=$!
DBUS_SYSTEM_BUS_ADDRESS=$(first_line 10 "$work/bus.out") ||
  fail "dbus-daemon gave no address within 10 s: $(cat "$work/bus.err")"
export DBUS_SYSTEM_BUS_ADDRESS

mkdir -p "$work/pages"
# The Debian interpreter, which has the D-Bus and GLib modules. A second
# printer whose name sorts first: the choosing rule would take it,
# so the test must pick the M2 by its label.
/usr/bin/python3 "$fake_bluez" --sim "$sim" --out "$work/pages" --device dev_D4_00_00_00_00_01=B1-0001 \
  >"$work/fake.out" 2>"$work/fake.err" &
fake_pid=$!
fake_ready() { grep -qx ready "$work/fake.out"; }
wait_for 20 "the fake BlueZ" fake_ready
log "fake BlueZ on $DBUS_SYSTEM_BUS_ADDRESS"

# --- a fresh configuration: no printer remembered --------------------------------
use_fresh_config

TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 30 "the first frame" has_rect "Generate QR Code"
window=$(find_window --pid "$app_pid" --name '^Tovira QR$')
focus "$window"

# --- a short record: the name is all the form needs ----------------------------
type_into() {  # type_into FIELD TEXT: ASCII only, checked, never retyped
  click "$1"
  wait_for 5 "the input '$1' to have the keyboard" text_is active_field "$1"
  xdotool type --delay 50 -- "$2"
  wait_for 5 "'$2' in '$1'" text_is active_field_text "$2"
}
type_into "First name" "Ada"
type_into "Last name" "Lovelace"
wait_for 5 "a valid form" text_is form_errors ""
click "Generate QR Code"
wait_for 10 "the QR preview" text_starts payload "mailto:"
expected=$("$expected_tool" first_name=Ada last_name=Lovelace)
[[ "$(text_of payload)" == "$expected" ]] || fail "the window's link differs from the record's"

# --- scan, pick, print ---------------------------------------------------------------
for _ in $(seq 30); do
  has_rect "Scan for printers" && has_rect "Print to Niimbot M2" && break
  xdotool mousemove --window "$window" 860 400 click 5
  sleep 0.2
done
# Park the pointer off the panel: from here on only the workers' repaint
# requests make the window draw the scan's results.
has_rect "Scan for printers" || fail "'Scan for printers' is not on screen"
read -r scan_x scan_y <<<"$(center_of "Scan for printers")"
xdotool mousemove --window "$window" "$scan_x" "$scan_y"
sleep 0.3
started=$(date +%s%N)
xdotool click 1
ble_listed() { text_starts printer_selected "Niimbot BLE ("; }
until ble_listed; do
  (($(date +%s%N) - started < 30000000000)) || fail "no Bluetooth LE printer listed 30 s after the scan started"
  sleep 0.02
done
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
log "scan to BLE entry: $elapsed_ms ms"
echo "scan_to_ble_entry_ms $elapsed_ms" >"$artifacts/ble-scan-timing.txt"
wait_for 5 "the scan's end" text_is print_status ""

click "Printer"
click "$printer_label"
wait_for 5 "the M2 chosen" text_is printer_selected "$printer_label"
click "Print to Niimbot M2"
wait_for 60 "the print status" text_is print_status "Print job sent to the M2."

pages() {
  dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --print-reply --dest=org.bluez /fake test.FakeBluez.Pages 2>/dev/null |
    grep -o 'page [0-9]* [0-9x]* [^"]*' || true
}
page_listed() { pages | grep -q '^page 1 '; }
wait_for 10 "the printed page" page_listed
page=$(pages | grep '^page 1 ' | head -n1 | awk '{ print $4 }')
[[ -s $page ]] || fail "the simulator's page '$page' is missing"
scanned=$(zbarimg -q --raw "$page" 2>/dev/null || true)
[[ "$scanned" == "$expected" ]] || fail "the printed page scans to '$scanned', expected '$expected'"
cp "$page" "$artifacts/printed-page-ble.png"

remembered=$(head -n1 "$XDG_CONFIG_HOME/tovira-qr/last-printer.txt")  # then the label size
[[ "$remembered" == "ble:$printer_path" ]] || fail "last-printer.txt holds '$remembered', not 'ble:$printer_path'"

# --- closing the window ends the program -----------------------------------------------
close_window_and_wait
log "PASS"
