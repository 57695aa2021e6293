#!/usr/bin/env bash
# tovira-qr.exe under Wine and Xvfb prints over Bluetooth LE: the fake
# Windows Runtime component (fake_ble/) plays the printer and relays its
# frames to the Linux simulator over the prefix's COM7. With no printer
# remembered, "Scan for printers" lists the printer, it is picked from the
# list by its label, the label is printed, and the page must scan (zbarimg)
# to the link of the typed record. A print is stopped by "Cancel", and
# another by closing the window, while Windows has not answered: each within
# seconds, and the fake saw its call cancelled.
#
# usage: window_ble_wine.sh WINE_RUN WINEPREFIX APP_EXE EXPECTED_URI_EXE SIMULATOR ARTIFACT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24 -noreset" bash "$0" "$@"
fi

wine_run=$1 prefix=$2 app=$3 expected_tool=$4 sim=$5 artifacts=$6
rm -rf "$artifacts" && mkdir -p "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/tovira-wine-ble.XXXXXX")
rects=$work/rects.txt
app_pid="" sim_pid="" com_link=""
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
printer_label="Niimbot BLE (B1-4242)"

# shellcheck source=../e2e/window_helpers.sh
source "$(dirname "$0")/../e2e/window_helpers.sh"

appdata_dir="$prefix/drive_c/users/$(id -un)/AppData/Roaming/tovira-qr"
memory=$appdata_dir/last-printer.txt
saved_memory=""
[[ -f $memory ]] && saved_memory=$(cat "$memory")
cleanup() {
  stop "$app_pid"
  stop "$sim_pid"
  [[ -n $com_link ]] && rm -f "$com_link"
  if [[ -n $saved_memory ]]; then printf '%s' "$saved_memory" >"$memory"; else rm -f "$memory"; fi
  WINEPREFIX=$prefix bounded 30 "wineserver -k" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_simulator
com_link="$prefix/dosdevices/com7"
ln -sfn "$pty" "$com_link"
rm -f "$memory"  # no printer remembered: the scan must find it
log "simulator on $pty, as COM7 of the fake printer"

WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
WINEPREFIX=$prefix bounded 30 "wineserver -w" /usr/lib/wine/wineserver -w || fail "the prefix's Wine server did not end"
WINEPREFIX=$prefix /usr/lib/wine/wineserver -p 2>"$work/wineserver.err" ||
  fail "could not start a Wine server: $(cat "$work/wineserver.err")"
hang=$work/hang fake_log=$work/fake-ble.log
env -u XDG_CONFIG_HOME TOVIRA_WIDGET_RECTS="$(windows_path "$rects")" \
  TOVIRA_FAKE_BLE=printer TOVIRA_FAKE_BLE_PORT=COM7 \
  TOVIRA_FAKE_BLE_HANG_WHILE="$(windows_path "$hang")" TOVIRA_FAKE_BLE_LOG="$(windows_path "$fake_log")" \
  "$wine_run" "$prefix" "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 60 "the first frame" has_rect "Generate QR Code"
window=$(find_window --name '^Tovira QR$')
focus "$window"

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
wait_for 20 "the QR preview" text_starts payload "mailto:"
expected=$(bounded 120 "e2e_expected_uri.exe" "$wine_run" "$prefix" "$expected_tool" first_name=Ada last_name=Lovelace |
  tr -d '\r')
[[ "$(text_of payload)" == "$expected" ]] || fail "the window's link differs from the record's"

# --- scan, pick, print ---------------------------------------------------------------
for _ in $(seq 30); do
  has_rect "Scan for printers" && has_rect "Print to Niimbot M2" && break
  xdotool mousemove --window "$window" 860 400 click 5
  sleep 0.2
done
click "Scan for printers"
wait_for 30 "the printer listed" text_is printer_selected "$printer_label"
wait_for 10 "the scan's end" text_is print_status ""
sleep 0.5
import -window "$window" "$artifacts/scanned.png"

click "Printer"
click "$printer_label"
wait_for 5 "the printer chosen" text_is printer_selected "$printer_label"
print_from_window 90
scanned=$(zbarimg -q --raw "$page" 2>/dev/null || true)
[[ "$scanned" == "$expected" ]] || fail "the printed page scans to '$scanned', expected '$expected'"
cp "$page" "$artifacts/printed-page.png"
[[ $(head -n1 "$memory") == "ble:C0:11:22:33:44:55" ]] || fail "last-printer.txt holds '$(cat "$memory")'"

# --- stopping a call Windows never answers -----------------------------------------
# From here on the printer's service discovery never completes by itself.
noted() { grep -c "^$1: service discovery\$" "$fake_log" 2>/dev/null || true; }
noted_is() { [[ $(noted "$1") == "$2" ]]; }
# The job's Cancel button sits below the print button: scrolled to as a user would.
cancel_in_view() {
  has_rect "Cancel" && return 0
  xdotool mousemove --window "$window" 860 400 click 5
  return 1
}
touch "$hang"
click "Print to Niimbot M2"
wait_for 10 "the job's Cancel button" cancel_in_view
wait_for 15 "the job to wait on the printer" noted_is waiting 1
click "Cancel"
wait_for 5 "the job to stop" text_is print_status "Print cancelled."
[[ $(noted cancelled) == 1 ]] || fail "the fake saw no cancelled call"

click "Print to Niimbot M2"
wait_for 15 "the job to wait on the printer again" noted_is waiting 2
close_window_and_wait 8  # a call in flight would hold it 10 s
[[ $(noted cancelled) == 2 ]] || fail "the fake saw $(noted cancelled) cancelled calls, expected 2"
if grep -qv '^$' "$work/sim.err"; then fail "the simulator reported: $(cat "$work/sim.err")"; fi
log "PASS (screenshots in $artifacts)"
