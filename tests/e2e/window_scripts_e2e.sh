#!/usr/bin/env bash
# End-to-end test of names in other scripts: types a Japanese, an Arabic and
# a Hebrew record into the window under Xvfb, prints each on the simulated
# printer, and reads the printed name back with OCR in that script. The
# landscape label turns the name a quarter clockwise, so its column is cut
# out, turned back and enlarged before it is read. The Arabic and Hebrew
# first names, and a Telugu middle name, are also read back from the
# window's own inputs once the typing has moved on: what the parent checks
# before printing. Pages and crops are kept in the artifacts folder.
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

# read_field FIELD LANGUAGE: the OCR of a single-line input as the window
# draws it while another input is being edited.
read_field() {
  local field=$1 language=$2 x0 y0 x1 y1
  wait_for 10 "'$field' drawn shaped" text_is "shaped: $field" over
  [[ -z "$(text_of "missing_fonts: $field")" ]] || fail "under '$field' the form says: $(text_of "missing_fonts: $field")"
  read -r x0 y0 x1 y1 < <(awk -F'\t' -v key="$field" '$1 == "rect" && $2 == key { print $3, $4, $5, $6; exit }' "$rects")
  import -window "$window" "$work/window.png"
  # Light text on a dark input: turned black on white and enlarged for OCR.
  convert "$work/window.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -colorspace Gray -negate \
    -filter Lanczos -resize 400% -threshold 60% -bordercolor white -border 40 "$artifacts/field-$language.png"
  tesseract "$artifacts/field-$language.png" - -l "$language" --psm 7 2>/dev/null | tr -d ' \n\f'
}

# print_and_read LANGUAGE FIRST LAST PARENT [MIDDLE]: one record from a fresh
# start of the program to the OCR of its printed page; sets `read_back`.
# With `window_check` set to LANGUAGE, the first name is read back from the
# window too (`first_in_window`); with MIDDLE, the middle name is read in
# `middle_language` (`middle_in_window`).
print_and_read() {
  local language=$1 first=$2 last=$3 parent=$4 middle=${5:-}
  rm -f "$rects" "$work/sim.out.seen"
  TOVIRA_WIDGET_RECTS=$rects "$app" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wait_for 30 "the first frame" has_rect "Generate QR Code"
  window=$(find_window --pid "$app_pid" --name '^Tovira QR$')
  focus "$window"

  bind_keysyms "$first$middle$last$parent" || fail "could not bind keys for the record's characters"
  sleep 0.3
  fill_form "First name" "$first" "Middle name" "$middle" "Last name" "$last" "Family name first" "[ ]" \
    "Nick name" "" "Parent / guardian name" "$parent"
  wait_for 5 "a valid form" text_is form_errors ""
  first_in_window="" middle_in_window=""
  if [[ -n ${window_check:-} ]]; then
    first_in_window=$(read_field "First name" "$window_check")
    log "$window_check first name in the window: $first_in_window"
  fi
  if [[ -n $middle ]]; then
    middle_in_window=$(read_field "Middle name" "$middle_language")
    log "$middle_language middle name in the window: $middle_in_window"
  fi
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

window_check="" print_and_read jpn "さくら" "山田" "山田太郎"
contains_all "$read_back" "さくら" "山田" || fail "the Japanese label reads '$read_back', not さくら / 山田"

window_check=ara print_and_read ara "ليلى" "حداد" "سمير حداد"
contains_all "$read_back" "ليلى" "حداد" || fail "the Arabic label reads '$read_back', not ليلى / حداد"
[[ $first_in_window == *"ليلى"* ]] || fail "the window's first name reads '$first_in_window', not ليلى"

# A Telugu middle name: fonts for a script the window had no sample of.
window_check=heb middle_language=tel print_and_read heb "נועה" "כהן" "דוד כהן" "అనన్య"
contains_all "$read_back" "נועה" "כהן" || fail "the Hebrew label reads '$read_back', not נועה / כהן"
[[ $first_in_window == *"נועה"* ]] || fail "the window's first name reads '$first_in_window', not נועה"
[[ $middle_in_window == *"అనన్య"* ]] || fail "the window's middle name reads '$middle_in_window', not అనన్య"

if grep -qv '^$' "$work/sim.err"; then fail "the simulator reported: $(cat "$work/sim.err")"; fi
log "PASS"
