#!/usr/bin/env bash
# The Windows program under Wine and Xvfb, driven by xdotool as a user would:
# it reaches its first frame (a screenshot is kept), takes a record with
# non-ASCII names typed key by key, generates the code, saves it through the
# shell's save dialog, and prints on the Linux simulator over a COM port that
# it remembered in %APPDATA%. The saved PNG and the printed page must scan
# (zbarimg) to the link the same record gives. A scan then finds no USB
# printer and says that the machine has no Bluetooth adapter.
#
# usage: window_wine.sh WINE_RUN WINEPREFIX APP_EXE EXPECTED_URI_EXE SIMULATOR ARTIFACT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8  # ${text:i:1} must step through characters, not bytes

# -noreset: the keys are bound before Wine connects, while no other client
# is; a server that reset when that client left would forget them.
if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24 -noreset" bash "$0" "$@"
fi

wine_run=$1 prefix=$2 app=$3 expected_tool=$4 sim=$5 artifacts=$6
rm -rf "$artifacts" && mkdir -p "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/tovira-wine-e2e.XXXXXX")
rects=$work/rects.txt
app_pid="" sim_pid="" com_link=""
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# shellcheck source=../e2e/window_helpers.sh
source "$(dirname "$0")/../e2e/window_helpers.sh"

# The program reads %APPDATA% of the prefix's user, which the test borrows.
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

# --- the simulated printer, as COM7 of the prefix ------------------------------
start_simulator
com_link="$prefix/dosdevices/com7"
ln -sfn "$pty" "$com_link"
mkdir -p "$appdata_dir"
printf 'usb:COM7' >"$memory"
log "simulator on $pty, as COM7"

# --- the record ----------------------------------------------------------------
first="Zoë"
last="Dvořák"
parent="Jana Dvořák"
health="Allergic to peanuts 🥜"
phone="+1 (555) 123-4567"
record=(first_name="$first" last_name="$last" parent_guardian_name="$parent"
  health_notes="$health" primary_phone="$phone" dob=2015-01-04)
# Wine reads the keyboard map when it starts: bind the keys first.
bind_keysyms "$first$last$parent$health$phone" || fail "could not bind keys for the record's characters"

# --- the program ----------------------------------------------------------------
# Without XDG_CONFIG_HOME the program finds its folder through APPDATA, as on
# Windows. Wine hands Unix variables to the program: paths go as Z: paths.
# The prefix's server is started here, so that what it prints (a dump of its
# objects when it ends) stays out of the program's own error output.
# A server kept alive for the other tests (-p) would never end by itself.
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
WINEPREFIX=$prefix bounded 30 "wineserver -w" /usr/lib/wine/wineserver -w || fail "the prefix's Wine server did not end"
WINEPREFIX=$prefix /usr/lib/wine/wineserver -p 2>"$work/wineserver.err" ||
  fail "could not start a Wine server: $(cat "$work/wineserver.err")"
started=$(date +%s.%N)
env -u XDG_CONFIG_HOME TOVIRA_WIDGET_RECTS="$(windows_path "$rects")" \
  TOVIRA_FRAME_LOG="$(windows_path "$work/frames.txt")" \
  "$wine_run" "$prefix" "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

wait_for 60 "the first frame" has_rect "Generate QR Code"
first_frame=$(awk '$1 == "first_frame_unix_us" { print $2 }' "$work/frames.txt")
log "first frame $(awk -v a="$started" -v b="$first_frame" 'BEGIN { printf "%.1f", b / 1e6 - a }') s after start"
window=$(find_window --name '^Tovira QR$')
focus "$window"
sleep 0.5
import -window "$window" "$artifacts/first-frame.png"
# The print panel offers both links.
wait_for 5 "the USB and Bluetooth hint" has_rect "Scan for a nearby M2 over USB or Bluetooth, then print the QR label."
wait_for 5 "the empty list" has_rect "No printers found yet. Connect USB-C or power on Bluetooth, then scan."

click "dob"
click "day 4"
click "OK"
wait_for 10 "the chosen date" text_is date_of_birth "4 Jan 2015"

fill_form "First name" "$first" "Middle name" "" "Last name" "$last" "Family name first" "[ ]" "Nick name" "" \
  "Parent / guardian name" "$parent" "Gender" "" "Height (inches)" "" "Weight (pounds)" "" "Eyes" "" "Hair" "" \
  "Glasses" "" "Race" "" "Health considerations and notes" "$health" "Primary phone number" "$phone"

wait_for 5 "a valid form" text_is form_errors ""
click "Generate QR Code"
wait_for 20 "the QR preview" text_starts payload "mailto:"
expected=$(bounded 120 "e2e_expected_uri.exe" "$wine_run" "$prefix" "$expected_tool" "${record[@]}" | tr -d '\r')
shown=$(text_of payload)
[[ "$shown" == "$expected" ]] || fail "the window's link differs from the record's:
  shown:    $shown
  expected: $expected"
sleep 0.5
import -window "$window" "$artifacts/generated.png"

# --- saving through the shell's dialog --------------------------------------------
# A folder named beyond ASCII and Latin-1, as a user's own folders are.
mkdir -p "$work/Zoë Dvořák"
saved="$work/Zoë Dvořák/qr.png"
scroll_to "Save QR as PNG"
click "Save QR as PNG"
dialog=""
deadline=$((SECONDS + 30))
while [[ -z $dialog ]]; do
  ((SECONDS < deadline)) || fail "no save dialog after 'Save QR as PNG'"
  dialog=$(xdotool search --onlyvisible --name '^Save$' 2>/dev/null | head -n1 || true)
  sleep 0.2
done
sleep 1
import -window root "$artifacts/save-dialog.png"
focus "$dialog"
# The name box has the keyboard and holds the proposed name; Wine's edit
# control has no Ctrl+A, so the name is replaced by selecting to its end.
xdotool key --delay 50 Home shift+End
type_text "$(windows_path "$saved")"
xdotool key --delay 50 Return
wait_for 30 "the saved status" text_is export_status "$(escaped "Saved QR code to $(windows_path "$saved")")"
[[ -s $saved ]] || fail "$saved was not written"
focus "$window"

# --- printing to the remembered COM port --------------------------------------------
print_from_window 90
# The address on the first line, then the label size of the roll it printed on.
[[ $(head -n1 "$memory") == "usb:COM7" ]] || fail "last-printer.txt holds '$(cat "$memory")', not 'usb:COM7'"

for png in "$saved" "$page"; do
  scanned=$(zbarimg -q --raw "$png" 2>/dev/null || true)
  [[ "$scanned" == "$expected" ]] || fail "$png scans to '$scanned', expected '$expected'"
  log "scanned $(basename "$png")"
done
cp "$saved" "$artifacts/saved-qr.png"
cp "$page" "$artifacts/printed-page.png"

# A machine without a Bluetooth adapter (the fake component's default): a
# scan that finds no USB printer says so.
click "Scan for printers"
no_usb="No Niimbot printers found. No Bluetooth adapter found; showing USB printers only."
wait_for 60 "the scan's result" text_is print_status "$no_usb"

close_window_and_wait
if grep -qv '^$' "$work/sim.err"; then fail "the simulator reported: $(cat "$work/sim.err")"; fi
log "PASS (screenshots in $artifacts)"
