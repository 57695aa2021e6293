#!/usr/bin/env bash
# Measures the window on a virtual X server (Xvfb, Mesa's software renderer):
#   - time from starting the program to its first presented frame
#   - CPU used by the idle window over 10 seconds (and with a text field
#     focused, where the caret blinks)
#   - resident memory (VmRSS) after start and with the largest QR code
#   - frame times with a version-40 QR code on screen (mouse moving over it)
#   - when the installed fallback fonts were merged, and the font atlas
#     texture after start and after typing a Japanese name
# Targets: first frame < 300 ms, idle CPU < 1 %, frame time < 4 ms.
#
# usage: bench/gui/measure.sh [path/to/tovira-qr]   (default build-gui/src/app/tovira-qr)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
app=${1:-$here/../../build-gui/src/app/tovira-qr}
[[ -x $app ]] || { echo "no program at $app (build the tovira-qr target first)" >&2; exit 2; }

source "$(dirname "$0")/xvfb_session.sh" measure
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# --- start to first frame (median of 5 starts) ---------------------------------
starts=() windows=()
for _ in $(seq "${TOVIRA_MEASURE_STARTS:-5}"); do
  rm -f "$frames"
  t0=$(date +%s%6N)
  TOVIRA_FRAME_LOG=$frames "$app" >/dev/null 2>&1 &
  app_pid=$!
  for _ in $(seq 300); do grep -q first_frame "$frames" 2>/dev/null && break; sleep 0.02; done
  t1=$(awk '/first_frame_unix_us/ { print $2 }' "$frames")
  tw=$(awk '/window_created_unix_us/ { print $2 }' "$frames")
  starts+=($(((t1 - t0) / 1000)))
  windows+=($(((tw - t0) / 1000)))
  stop "$app_pid"; app_pid=""
done
sorted=($(printf '%s\n' "${starts[@]}" | sort -n))
echo "start to first frame: median ${sorted[$(((${#sorted[@]} - 1) / 2))]} ms (runs: ${starts[*]} ms)"
echo "  of which start to window and GL context created (GLFW, GLX, Mesa): ${windows[*]} ms"

# --- idle CPU and memory ----------------------------------------------------------
rm -f "$frames"
TOVIRA_FRAME_LOG=$frames TOVIRA_WIDGET_RECTS=$rects "$app" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 300); do [[ -n "$(center_of 'Generate QR Code')" ]] && break; sleep 0.05; done
sleep 2
hz=$(getconf CLK_TCK)
c0=$(cpu_ticks "$app_pid"); f0=$(grep -c frame_us "$frames")
sleep 10
c1=$(cpu_ticks "$app_pid"); f1=$(grep -c frame_us "$frames")
awk -v t=$((c1 - c0)) -v hz="$hz" -v f=$((f1 - f0)) \
  'BEGIN { printf "idle CPU over 10 s: %.2f %% (%d ticks of 1/%d s, %d frames drawn)\n", 100 * t / (hz * 10), t, hz, f }'
echo "resident memory after start: $(($(rss_kib "$app_pid") / 1024)) MiB"
merged=$(awk '/fallback_fonts_merged_unix_us/ { print $2 }' "$frames")
first=$(awk '/first_frame_unix_us/ { print $2 }' "$frames")
[[ -n $merged ]] && echo "fallback fonts merged $(((merged - first) / 1000)) ms after the first frame"
atlas() { grep '^font_atlas' "$frames" | tail -n1 | cut -d' ' -f2- || true; }
echo "font atlas after start: $(atlas)"

# --- frame time with a version-40 QR code ------------------------------------------
window=$(xdotool search --sync --pid "$app_pid" --name '^Tovira QR$' | head -n1)
xdotool windowfocus --sync "$window"
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(center_of 'First name') click 1
sleep 1
c0=$(cpu_ticks "$app_pid"); f0=$(grep -c frame_us "$frames")
sleep 10
c1=$(cpu_ticks "$app_pid"); f1=$(grep -c frame_us "$frames")
awk -v t=$((c1 - c0)) -v hz="$hz" -v f=$((f1 - f0)) \
  'BEGIN { printf "CPU over 10 s with a text field focused (caret blinking): %.2f %% (%d frames drawn)\n", 100 * t / (hz * 10), f }'
xdotool type --delay 2 "Ana"
# A Japanese name: its glyphs are rendered into the atlas on demand.
xdotool type --delay 30 "山田花子太郎一二三四五六七八九十百千万円"
sleep 1
echo "font atlas after typing 20 kanji: $(atlas)"
# The notes make the link long enough for version 40 at level L (2810 to 2953
# bytes); the kanji above take 180 bytes of it.
# First name -> health notes: eleven inputs, the name-order checkbox and the date button.
for _ in $(seq 14); do xdotool key Tab; done
xdotool type --delay 1 "$(head -c 2640 /dev/zero | tr '\0' 'x')"
# ImGui applies queued keys in order, about one typed character per frame, so
# a burst this long takes a while to land.
for _ in $(seq 1800); do (($(text_of active_field_text | wc -c) > 2640)) && break; sleep 0.1; done
sleep 0.5
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(center_of 'Generate QR Code') click 1
sleep 1
payload=$(text_of payload)
echo "payload: ${#payload} bytes$( [[ -n $(text_of qr_error) ]] && echo ", render error: $(text_of qr_error)")"
before=$(grep -c frame_us "$frames")
# shellcheck disable=SC2046
read -r px py < <(center_of qr_preview)
for i in $(seq 60); do xdotool mousemove --window "$window" $((px + (i % 20) * 4)) $((py + (i % 7) * 6)); sleep 0.05; done
sleep 0.5
tail -n +"$((before + 1))" "$frames" | awk '/^frame_us/ { print $2, $4 }' >"$work/v40.txt"
frame_summary "$work/v40.txt" 1 "frame time with the version-40 QR code (whole frame incl. software GL)"
frame_summary "$work/v40.txt" 2 "UI build time with the version-40 QR code (up to ImGui::Render)"
echo "resident memory with the version-40 QR code: $(($(rss_kib "$app_pid") / 1024)) MiB"
