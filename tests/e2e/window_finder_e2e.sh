#!/usr/bin/env bash
# End-to-end test of what the finder sees: types a record with the family's
# e-mail and a primary phone with a note into the window under Xvfb from the
# keyboard (ticking "Print a phone number on the label" with Space),
# generates the code with Ctrl+Enter, and reads the message the link opens
# back from the window's "What the finder sees": addressed to the e-mail,
# the subject starting with the child's name, the phone with its note on a
# body line. The note under a blank e-mail must go once one is typed. A
# screenshot of the view is kept in the artifacts folder.
#
# usage: window_finder_e2e.sh APP ARTIFACT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8  # ${text:i:1} must step through characters, not bytes

if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

app=$1 artifacts=$2
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
start_workspace finder-e2e
use_fresh_config

TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 30 "the first frame" has_rect "Generate QR Code"
window=$(find_window --pid "$app_pid" --name '^Tovira QR$')
focus "$window"
wait_for 10 "the first name to take the keyboard" text_is active_field "First name"

note="Without a family e-mail, the finder's message has no recipient."
text_is family_email_note "$note" || fail "no note under the blank family e-mail"

email="chen.family@example.org"
phone="503-555-0199 (dad, after 5pm)"
fill_form "First name" "Mia" "Middle name" "" "Last name" "Chen" "Family name first" "[ ]" "Nick name" "" \
  "Parent / guardian name" "" "Gender" "" "Height (inches)" "" "Weight (pounds)" "" "Eyes" "" "Hair" "" \
  "Glasses" "" "Race" "" "Health considerations and notes" "" "Primary phone number" "$phone" \
  "Print a phone number on the label" "[x]" "Alternate phone numbers" "" "Family e-mail" "$email"
wait_for 5 "the note to go once the e-mail is typed" text_is family_email_note ""
wait_for 5 "a valid form" text_is form_errors ""

xdotool key --delay 50 ctrl+Return
wait_for 10 "the QR preview" text_starts payload "mailto:"
wait_for 5 "the finder's view" text_is finder_to "$email"
subject=$(text_of finder_subject)
[[ $subject == "Mia Chen "* ]] || fail "the finder's subject is '$subject', not the child's name first"
[[ -z "$(text_of finder_note)" ]] || fail "a message to $email is said to have no recipient"

body=$(text_of finder_body)
body=${body//\\n/$'\n'}
grep -Fxq "Mia Chen" <<<"$body" || fail "no body line holds the child's name: $(escaped "$body")"
if has_rect "finder_message"; then import -window "$window" "$artifacts/finder-view.png"; fi
wanted="(503) 555-0199, dad, after 5pm"
grep -Fxq "$wanted" <<<"$body" || fail "no body line reads '$wanted': $(escaped "$body")"
log "the finder's view reads the link: to $email, '$subject', '$wanted'"

focus "$window"
xdotool key --delay 50 ctrl+q
quit_and_wait
log "PASS"
