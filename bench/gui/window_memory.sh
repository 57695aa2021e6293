#!/usr/bin/env bash
# Resident memory of the window against a bare Dear ImGui window built from
# the same ImGui, GLFW and OpenGL sources (bench/gui/bare_imgui_window.cpp),
# both on a virtual X server with Mesa's software renderer:
#   - at rest: VmRSS 6 s after start, for both, and their ratio
#   - after typing a Japanese name into the first name and leaving the field
#     (its fonts loaded, the name drawn shaped)
#   - peak: VmHWM at the end, for both, and their ratio
#   - start to first frame, for both (median)
# Each figure is the median of RUNS starts (default 3). Target: rest ratio at
# most 1.15.
#
# usage: bench/gui/window_memory.sh [BUILD_DIR [RUNS]]   (default build-test, 3)
# The build folder gets the tovira-qr and bare_imgui_window targets built
# (benchmarks switched on in it when they are not yet).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-test}
runs=${2:-3}
[[ -f $build/CMakeCache.txt ]] || { echo "no CMake build folder at $build" >&2; exit 2; }
if ! grep -q '^TOVIRA_BUILD_BENCHMARKS:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -B "$build" -DTOVIRA_BUILD_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target tovira-qr bare_imgui_window -j2 >/dev/null
app=$build/src/app/tovira-qr
bare=$build/bench/gui/bare_imgui_window

source "$here/xvfb_session.sh" memory
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
status_kib() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# start PROGRAM: starts it with frame log and widget rectangles; sets app_pid
# and t0 (microseconds).
start() {
  rm -f "$frames" "$rects"
  t0=$(date +%s%6N)
  TOVIRA_FRAME_LOG=$frames TOVIRA_WIDGET_RECTS=$rects "$1" >/dev/null 2>"$work/stderr" &
  app_pid=$!
  for _ in $(seq 500); do grep -q first_frame "$frames" 2>/dev/null && break; sleep 0.01; done
  grep -q first_frame "$frames" || { echo "no first frame from $1: $(cat "$work/stderr")" >&2; exit 1; }
}
first_frame_ms() { echo $((($(awk '/first_frame_unix_us/ { print $2 }' "$frames") - t0) / 1000)); }
rest_until_6s() { sleep "$(awk -v t0="$t0" -v now="$(date +%s%6N)" 'BEGIN { s = 6 - (now - t0) / 1e6; print (s > 0 ? s : 0) }')"; }

: >"$work/bare.rest" >"$work/bare.peak" >"$work/bare.first"
: >"$work/app.rest" >"$work/app.cjk" >"$work/app.peak" >"$work/app.first"
for _ in $(seq "$runs"); do
  start "$bare"
  first_frame_ms >>"$work/bare.first"
  rest_until_6s
  status_kib "$app_pid" VmRSS >>"$work/bare.rest"
  status_kib "$app_pid" VmHWM >>"$work/bare.peak"
  stop "$app_pid"; app_pid=""

  start "$app"
  first_frame_ms >>"$work/app.first"
  rest_until_6s
  status_kib "$app_pid" VmRSS >>"$work/app.rest"
  window=$(xdotool search --sync --pid "$app_pid" --name '^Tovira QR$' | head -n1)
  xdotool windowfocus --sync "$window"
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(center_of 'First name') click 1
  sleep 0.3
  xdotool type --delay 60 "山田花子"
  sleep 0.5
  typed=$(text_of active_field_text)
  # Tab leaves the field: the name is drawn shaped from then on.
  xdotool key Tab
  sleep 3
  status_kib "$app_pid" VmRSS >>"$work/app.cjk"
  status_kib "$app_pid" VmHWM >>"$work/app.peak"
  stop "$app_pid"; app_pid=""
done

bare_rest=$(median <"$work/bare.rest") app_rest=$(median <"$work/app.rest")
bare_peak=$(median <"$work/bare.peak") app_peak=$(median <"$work/app.peak")
app_cjk=$(median <"$work/app.cjk")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "runs: $runs (figures are medians; VmRSS and VmHWM from /proc)"
echo "bare ImGui window at rest (6 s):   $(mib "$bare_rest") MiB   (runs: $(tr '\n' ' ' <"$work/bare.rest")KiB)"
echo "Tovira QR window at rest (6 s):    $(mib "$app_rest") MiB   (runs: $(tr '\n' ' ' <"$work/app.rest")KiB)"
echo "ratio at rest:                     $(ratio "$app_rest" "$bare_rest") (target at most 1.15)"
echo "after typing 山田花子 and leaving: $(mib "$app_cjk") MiB   (+$(mib $((app_cjk - app_rest))) MiB over rest; the field held '$typed')"
echo "peak (VmHWM) bare / window:        $(mib "$bare_peak") / $(mib "$app_peak") MiB, ratio $(ratio "$app_peak" "$bare_peak")"
echo "start to first frame bare / window: $(median <"$work/bare.first") / $(median <"$work/app.first") ms" \
  "(runs: $(tr '\n' ' ' <"$work/bare.first")/ $(tr '\n' ' ' <"$work/app.first")ms)"
