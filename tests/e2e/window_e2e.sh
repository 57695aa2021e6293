#!/usr/bin/env bash
# End-to-end test of the window under Xvfb, driven by xdotool. From the
# keyboard alone: types a record with non-ASCII names into the field that has
# the keyboard at start, Tabs on to "Generate QR Code", saves the QR code with
# Ctrl+S through the GTK dialog and prints with Ctrl+P on the simulated
# printer. Then, with the mouse: saves the other two PNGs, prints three
# copies, picks a date of birth, undoes "Clear form" with Ctrl+Z, saves the
# record and opens it again through the GTK dialogs; Ctrl+Q ends the program.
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

# --- the record, from the keyboard ------------------------------------------------
first="Zoë"
last="Dvořák"
parent="Jana Dvořák"
health=$'Allergic to peanuts 🥜\nCarries an inhaler'
phone="+1 (555) 123-4567"
alternates=$'+44 20 7946 0958\n555-222-1111'
record=(first_name="$first" last_name="$last" parent_guardian_name="$parent" gender=girl
  height_inches=42 weight_pounds=40 eyes=brown hair=blond glasses=no
  health_notes="$health" primary_phone="$phone" alternate_phones="$alternates"
  address="12 Elm Street" city=Springfield state=IL zip=62704)

# The first name has the keyboard from the start: no click needed.
wait_for 10 "the first name to take the keyboard" text_is active_field "First name"

# Every input of the form in Tab order, with what goes into it.
fields=("First name" "$first" "Middle name" "" "Last name" "$last" "Family name first" "[ ]" "Nick name" ""
  "Parent / guardian name" "$parent" "Gender" "girl" "Height (inches)" "42" "Weight (pounds)" "40"
  "Eyes" "brown" "Hair" "blond" "Glasses" "no" "Race" "" "Health considerations and notes" "$health"
  "Primary phone number" "$phone" "Print a phone number on the label" "[ ]"
  "Alternate phone numbers" "$alternates" "Family e-mail" "" "Address" "12 Elm Street"
  "City" "Springfield" "State" "IL" "Zip" "62704")
all_text=""
for ((f = 1; f < ${#fields[@]}; f += 2)); do all_text+=${fields[f]}; done
bind_keysyms "$all_text" || fail "could not bind keys for the record's characters"
sleep 0.3
fill_form "${fields[@]}"

wait_for 5 "a valid form" text_is form_errors ""
# Tab from the last field goes straight on to the button.
next_field
wait_for 5 "Tab to reach 'Generate QR Code'" text_is nav_focus "Generate QR Code"
xdotool key --delay 50 Return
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
# answer_dialog OPENER PATH: opens a file dialog with OPENER (a button, or
# key:KEYS), types PATH into it and accepts.
answer_dialog() {
  local opener=$1 path=$2 dialog="" w
  if [[ $opener == key:* ]]; then
    xdotool key --delay 50 "${opener#key:}"
  else
    click "$opener"
  fi
  local deadline=$((SECONDS + 20))
  while [[ -z $dialog ]]; do
    ((SECONDS < deadline)) || fail "no file dialog after '$opener'"
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
      [[ $w != "$window" ]] && dialog=$w
    done
    sleep 0.2
  done
  sleep 0.5
  focus "$dialog"
  # The name box of a save dialog has the keyboard; in an open dialog the
  # path's leading slash opens the location box (other keys would search).
  if [[ $opener == "Open record…" ]]; then
    xdotool type --delay 20 -- /
    sleep 0.5
  fi
  xdotool key --delay 50 ctrl+a
  xdotool type --delay 20 -- "$path"
  sleep 0.3
  xdotool key --delay 50 Return
}
save_as() {  # save_as BUTTON|key:KEYS PATH STATUS_PREFIX
  local path=$2 status=$3
  answer_dialog "$1" "$path"
  wait_for 20 "the status '$status $path'" text_is export_status "$status $path"
  [[ -s $path ]] || fail "$path was not written"
  focus "$window"
}
# The dialog proposes a name made from the first name; the test types its own.
save_as key:ctrl+s "$out/qr.png" "Saved QR code to"

# --- printing with Ctrl+P, wherever the print button is ---------------------------
xdotool key --delay 50 ctrl+p
wait_for 60 "the print status" text_is print_status "Print job sent to the M2."
wait_for 10 "the printed page" grep -q '^page 1 ' "$work/sim.out"
page=$(grep '^page 1 ' "$work/sim.out" | head -n1 | awk '{ print $4 }')
[[ -s $page ]] || fail "the simulator's page '$page' is missing"
log "saved and printed from the keyboard alone"

# The printer is remembered with the label size of its roll.
remembered=$(cat "$XDG_CONFIG_HOME/tovira-qr/last-printer.txt")
[[ "$remembered" == "usb:$pty"$'\n'"label: 50x30" ]] || fail "last-printer.txt holds '$remembered', not 'usb:$pty' and 'label: 50x30'"

save_as "Save sticker layout" "$out/sticker.png" "Saved sticker layout to"
save_as "Save M2 label layout" "$out/label.png" "Saved M2 label layout to"

# --- three copies, one job -------------------------------------------------------
for _ in $(seq 30); do
  has_rect copies && has_rect "Print to Niimbot M2" && break
  xdotool mousemove --window "$window" 860 400 click 5  # the print panel is below the preview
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

# --- a date of birth, then "Clear form" undone with Ctrl+Z ---------------------------
# The popup opens on January 2015; the 4th, then OK. Ctrl+Enter generates again.
with_dob=$("$expected_tool" "${record[@]}" dob=2015-01-04)
for _ in $(seq 30); do
  has_rect "dob" && break
  xdotool mousemove --window "$window" 200 300 click 4
  sleep 0.2
done
click "dob"
click "day 4"
click "OK"
wait_for 5 "the chosen date" text_is date_of_birth "4 Jan 2015"
focus "$window"
sleep 0.3  # the popup's last frames
xdotool key --delay 50 ctrl+Return
wait_for 10 "the code with the date of birth" text_is payload "$with_dob"
click "Clear form"
wait_for 5 "the cleared form" text_is payload ""
text_is date_of_birth "No date selected" || fail "Clear form kept the date of birth"
has_rect "Undo" || fail "no Undo link after Clear form"
xdotool key --delay 50 ctrl+z
wait_for 5 "the record back after Ctrl+Z" text_is payload "$with_dob"
text_is date_of_birth "4 Jan 2015" || fail "Ctrl+Z did not bring the date of birth back"
log "Clear form undone"
expected=$with_dob

# --- the record kept in a file and opened again -------------------------------------
record_file=$out/zoe-record.txt
answer_dialog "Save record…" "$record_file"
wait_for 20 "the record saved" text_is form_status "Saved the record to $record_file"
head -n1 "$record_file" | grep -qx 'tovira-qr-record 1' || fail "$record_file is no record file"
focus "$window"
click "Clear form"
wait_for 5 "the cleared form" text_is date_of_birth "No date selected"
answer_dialog "Open record…" "$record_file"
wait_for 20 "the record opened" text_is form_status "Opened the record from $record_file"
focus "$window"
# Every field came back: the link made from the opened record is the same.
xdotool key --delay 50 ctrl+Return
wait_for 10 "the code of the opened record" text_is payload "$with_dob"
log "record saved and opened"

# --- both layouts, as screenshots ------------------------------------------------
wait_for 5 "the two-column layout" text_is layout "two columns"
import -window root "$artifacts/two-columns.png"
xdotool windowsize "$window" 860 720
wait_for 10 "the single-column layout" text_is layout "single column"
sleep 0.3
import -window root "$artifacts/single-column.png"
text_is payload "$expected" || fail "the generated code did not survive the layout switch"

# --- Ctrl+Q quits -----------------------------------------------------------------------
focus "$window"
xdotool key --delay 50 ctrl+q
quit_and_wait
if grep -qv '^$' "$work/sim.err"; then fail "the simulator reported: $(cat "$work/sim.err")"; fi
log "PASS"
