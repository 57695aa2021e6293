#!/usr/bin/env bash
# Frame time while typing into a record of about 900 bytes, on a virtual X
# server (Xvfb, Mesa's software renderer): the form is filled to that size,
# then 80 more characters are typed one every 40 ms and every frame drawn
# meanwhile is timed. Prints the median, p95 and max of the whole frame and
# of the UI build (up to ImGui::Render), and the record's size.
#
# usage: bench/gui/typing.sh [path/to/tovira-qr]   (default build/src/app/tovira-qr)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
app=${1:-$here/../../build/src/app/tovira-qr}
[[ -x $app ]] || { echo "no program at $app (build the tovira-qr target first)" >&2; exit 2; }

source "$(dirname "$0")/xvfb_session.sh" typing

TOVIRA_FRAME_LOG=$frames TOVIRA_WIDGET_RECTS=$rects "$app" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 300); do [[ -n "$(center_of 'Generate QR Code')" ]] && break; sleep 0.05; done
window=$(xdotool search --sync --pid "$app_pid" --name '^Tovira QR$' | head -n1)
xdotool windowfocus --sync "$window"
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(center_of 'First name') click 1
sleep 0.5
xdotool type --delay 2 "Ana"
# First name -> health notes: eleven inputs, the name-order checkbox and the date button.
for _ in $(seq 14); do xdotool key Tab; done
# The notes take the record to about 900 bytes once it is a link.
filler=800
xdotool type --delay 1 "$(head -c "$filler" /dev/zero | tr '\0' 'x')"
for _ in $(seq 600); do (($(text_of active_field_text | wc -c) > filler)) && break; sleep 0.1; done
sleep 1
echo "typing into: $(text_of active_field); form messages: $(text_of form_errors)"

before=$(grep -c frame_us "$frames")
xdotool type --delay 40 "$(head -c 80 /dev/zero | tr '\0' 'y')"
sleep 0.5
tail -n +"$((before + 1))" "$frames" | awk '/^frame_us/ { print $2, $4 }' >"$work/typing.txt"

# The record's size: generate its code once the timing is done.
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(center_of 'Generate QR Code') click 1
sleep 1
for _ in $(seq 50); do [[ -n "$(text_of payload)" ]] && break; sleep 0.1; done
payload=$(text_of payload)
fit=$(text_of fit_line)
[[ -n $fit ]] && echo "fit line: $fit"
echo "record: ${#payload} bytes as a link; 80 characters typed 40 ms apart"
frame_summary "$work/typing.txt" 1 "frame time while typing (whole frame incl. software GL)"
frame_summary "$work/typing.txt" 2 "UI build time while typing (up to ImGui::Render)"
