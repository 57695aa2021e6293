#!/usr/bin/env bash
# End-to-end test of the window under Xvfb, driven by xdotool: types a record
# with non-ASCII names, picks a date of birth, generates the QR code, saves
# the three PNGs through the GTK dialog and prints on the simulated printer,
# once with one copy and once with three.
# Every PNG and the printed page must scan (zbarimg) to the link that the same
# record gives. Each field is typed once: a field whose text differs fails
# the test, naming the first key that did not arrive. Screenshots of both
# layouts and of the window alone are kept in the artifacts folder.
#
# usage: window_e2e.sh APP SIMULATOR EXPECTED_URI_TOOL ARTIFACT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8  # ${text:i:1} must step through characters, not bytes

if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

app=$1 sim=$2 expected_tool=$3 artifacts=$4
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
start_workspace e2e

# --- the simulated printer ---------------------------------------------------
start_simulator
log "simulator on $pty"

# --- a fresh configuration remembering that printer --------------------------
use_fresh_config "usb:$pty"

# --- the program -------------------------------------------------------------
TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

wait_for 30 "the first frame" has_rect "Generate QR Code"
window=$(find_window --pid "$app_pid" --name '^Tovira QR$')
focus "$window"

# --- the record --------------------------------------------------------------
first="Zoë"
last="Dvořák"
parent="Jana Dvořák"
health=$'Allergic to peanuts 🥜\nCarries an inhaler'
phone="+1 (555) 123-4567"
alternates=$'+44 20 7946 0958\n555-222-1111'
record=(first_name="$first" last_name="$last" parent_guardian_name="$parent" gender=girl
  height_inches=42 weight_pounds=40 eyes=brown hair=blond glasses=no
  health_notes="$health" primary_phone="$phone" alternate_phones="$alternates"
  address="12 Elm Street" city=Springfield state=IL zip=62704 dob=2015-01-04)

# The date picker first, while it is on screen: the popup opens on January
# 2015; the 4th, then OK.
click "dob"
click "day 4"
click "OK"
wait_for 5 "the chosen date" text_is date_of_birth "4 Jan 2015"

# Every input of the form in Tab order, with what goes into it.
fields=("First name" "$first" "Middle name" "" "Last name" "$last" "Nick name" ""
  "Parent / guardian name" "$parent" "Gender" "girl" "Height (inches)" "42" "Weight (pounds)" "40"
  "Eyes" "brown" "Hair" "blond" "Glasses" "no" "Race" "" "Health considerations and notes" "$health"
  "Primary phone number" "$phone" "Alternate phone numbers" "$alternates" "Address" "12 Elm Street"
  "City" "Springfield" "State" "IL" "Zip" "62704")
all_text=""
for ((f = 1; f < ${#fields[@]}; f += 2)); do all_text+=${fields[f]}; done
bind_keysyms "$all_text" || fail "could not bind keys for the record's characters"
sleep 0.3
fill_form "${fields[@]}"

wait_for 5 "a valid form" text_is form_errors ""
click "Generate QR Code"
wait_for 10 "the QR preview" text_starts payload "mailto:"

sleep 0.5
import -window "$window" "$artifacts/window.png"  # for the README

expected=$("$expected_tool" "${record[@]}")
shown=$(text_of payload)
[[ "$shown" == "$expected" ]] || fail "the window's link differs from the record's:
  shown:    $shown
  expected: $expected"

# --- saving through the GTK dialog ------------------------------------------
out=$work/saved
mkdir -p "$out"
save_as() {  # save_as BUTTON PATH STATUS_PREFIX
  local button=$1 path=$2 status=$3 dialog="" w
  click "$button"
  local deadline=$((SECONDS + 20))
  while [[ -z $dialog ]]; do
    ((SECONDS < deadline)) || fail "no save dialog after '$button'"
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
      [[ $w != "$window" ]] && dialog=$w
    done
    sleep 0.2
  done
  sleep 0.5
  focus "$dialog"
  xdotool key --delay 50 ctrl+a
  xdotool type --delay 20 -- "$path"
  xdotool key --delay 50 Return
  wait_for 20 "the status '$status $path'" text_is export_status "$status $path"
  [[ -s $path ]] || fail "$path was not written"
  focus "$window"
}
save_as "Save QR as PNG" "$out/qr.png" "Saved QR code to"
save_as "Save sticker layout" "$out/sticker.png" "Saved sticker layout to"
save_as "Save M2 label layout" "$out/label.png" "Saved M2 label layout to"

# --- printing ------------------------------------------------------------------
print_from_window 60

remembered=$(cat "$XDG_CONFIG_HOME/tovira-qr/last-printer.txt")
[[ "$remembered" == "usb:$pty" ]] || fail "last-printer.txt holds '$remembered', not 'usb:$pty'"

# --- three copies, one job -------------------------------------------------------
for _ in $(seq 30); do
  has_rect copies && break
  xdotool mousemove --window "$window" 860 400 click 4
  sleep 0.2
done
# Into the number's text, left of its - and + buttons; the click selects it.
at=$(awk -F'\t' '$1 == "rect" && $2 == "copies" { printf "%d %d", $3 + 12, ($4 + $6) / 2; exit }' "$rects")
[[ -n $at ]] || fail "the copies field is not on screen"
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $at click 1
sleep 0.3
xdotool key --delay 50 ctrl+a
type_text 3
xdotool key --delay 50 Return
sleep 0.3
click "Print to Niimbot M2"
wait_for 60 "the status after three copies" text_is print_status "3 labels printed."
pages=$(grep -c '^page ' "$work/sim.out")
[[ $pages -eq 2 ]] || fail "the simulator printed $pages pages for two jobs: three copies must come as one page"
log "three copies printed as one job"

# --- every image scans to the record's link -----------------------------------
for png in "$out/qr.png" "$out/sticker.png" "$out/label.png" "$page"; do
  scanned=$(zbarimg -q --raw "$png" 2>/dev/null || true)
  [[ "$scanned" == "$expected" ]] || fail "$png scans to '$scanned', expected '$expected'"
  log "scanned $(basename "$png")"
done
cp "$out"/*.png "$artifacts/"
cp "$page" "$artifacts/printed-page.png"

# --- both layouts, as screenshots ------------------------------------------------
wait_for 5 "the two-column layout" text_is layout "two columns"
import -window root "$artifacts/two-columns.png"
xdotool windowsize "$window" 860 720
wait_for 10 "the single-column layout" text_is layout "single column"
sleep 0.3
import -window root "$artifacts/single-column.png"
text_is payload "$expected" || fail "the generated code did not survive the layout switch"

# --- only the close button closes the window ----------------------------------------
focus "$window"
xdotool key --delay 50 ctrl+q
sleep 0.5
[[ $(awk '{ print $3 }' "/proc/$app_pid/stat" 2>/dev/null) =~ ^[RS]$ ]] || fail "Ctrl+Q closed the window"
close_window_and_wait
if grep -qv '^$' "$work/sim.err"; then fail "the simulator reported: $(cat "$work/sim.err")"; fi
log "PASS"
