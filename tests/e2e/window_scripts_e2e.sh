#!/usr/bin/env bash
# End-to-end test of names in other scripts: types a Japanese, an Arabic and
# a Hebrew record into the window under Xvfb, prints each on the simulated
# printer, and reads the printed name back with OCR in that script. The
# landscape label turns the name a quarter clockwise, so its column is cut
# out, turned back and enlarged before it is read. Pages and crops are kept
# in the artifacts folder.
#
# usage: window_scripts_e2e.sh APP SIMULATOR ARTIFACT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8  # ${text:i:1} must step through characters, not bytes

if [[ -z "${TOVIRA_E2E_INSIDE_X:-}" ]]; then
  exec env TOVIRA_E2E_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

app=$1 sim=$2 artifacts=$3
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
start_workspace scripts-e2e

for tool in tesseract convert; do command -v $tool >/dev/null || fail "$tool is not installed"; done

start_simulator
log "simulator on $pty"
use_fresh_config "usb:$pty"

# print_and_read LANGUAGE FIRST LAST PARENT: one record from a fresh start of
# the program to the OCR of its printed page; sets `read_back`.
print_and_read() {
  local language=$1 first=$2 last=$3 parent=$4
  rm -f "$rects" "$work/sim.out.seen"
  TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wait_for 30 "the first frame" has_rect "Generate QR Code"
  window=$(find_window --pid "$app_pid" --name '^Tovira QR$')
  focus "$window"

  bind_keysyms "$first$last$parent" || fail "could not bind keys for the record's characters"
  sleep 0.3
  fill_form "First name" "$first" "Middle name" "" "Last name" "$last" "Nick name" "" \
    "Parent / guardian name" "$parent"
  wait_for 5 "a valid form" text_is form_errors ""
  click "Generate QR Code"
  wait_for 10 "the QR preview" text_starts payload "mailto:"
  [[ -z "$(text_of label_missing_fonts)" ]] || fail "the print panel says: $(text_of label_missing_fonts)"

  : >"$work/sim.out.before"
  grep '^page ' "$work/sim.out" >"$work/sim.out.before" || true
  print_from_window 60
  # The newest page is this record's.
  page=$(grep '^page ' "$work/sim.out" | tail -n1 | awk '{ print $4 }')
  cp "$page" "$artifacts/printed-$language.png"
  close_window_and_wait

  # The name column is the right 38 % of the 567-dot label; turned back a
  # quarter counter-clockwise its lines read left to right, top to bottom.
  convert "$page" -gravity East -crop 38%x100%+0+0 +repage -rotate -90 -filter point -resize 300% \
    -bordercolor white -border 30 "$artifacts/name-$language.png"
  read_back=$(tesseract "$artifacts/name-$language.png" - -l "$language" --psm 6 2>/dev/null | tr -d ' \n\f')
  log "$language read back: $read_back"
}

contains_all() {  # contains_all TEXT WORD...: every word occurs in the text
  local text=$1 word
  shift
  for word in "$@"; do [[ $text == *"$word"* ]] || return 1; done
}

print_and_read jpn "さくら" "山田" "山田太郎"
contains_all "$read_back" "さくら" "山田" || fail "the Japanese label reads '$read_back', not さくら / 山田"

print_and_read ara "ليلى" "حداد" "سمير حداد"
contains_all "$read_back" "ليلى" "حداد" || fail "the Arabic label reads '$read_back', not ليلى / حداد"

print_and_read heb "נועה" "כהן" "דוד כהן"
contains_all "$read_back" "נועה" "כהן" || fail "the Hebrew label reads '$read_back', not נועה / כהן"

if grep -qv '^$' "$work/sim.err"; then fail "the simulator reported: $(cat "$work/sim.err")"; fi
log "PASS"
