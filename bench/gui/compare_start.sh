#!/usr/bin/env bash
# Start to first frame of two builds of the window, started in turns on one
# virtual X server so that both see the same machine load:
#   - total: from starting the program to its first presented frame
#   - own part: from the window and GL context existing to the first frame
#     (fonts, ImGui, the first layout; without GLFW, GLX and Mesa start-up)
#
# usage: bench/gui/compare_start.sh BEFORE_PROGRAM AFTER_PROGRAM [RUNS]   (default 11 runs each)
set -euo pipefail
before=${1:?usage: compare_start.sh BEFORE AFTER [RUNS]} after=${2:?usage: compare_start.sh BEFORE AFTER [RUNS]}
runs=${3:-11}
source "$(dirname "$0")/xvfb_session.sh" compare

start_once() {  # start_once PROGRAM OUT_PREFIX: appends one figure to each list
  local frames=$work/frames t0 t1 tw
  rm -f "$frames"
  t0=$(date +%s%6N)
  TOVIRA_FRAME_LOG=$frames "$1" >/dev/null 2>&1 &
  app_pid=$!
  for _ in $(seq 500); do grep -q first_frame "$frames" 2>/dev/null && break; sleep 0.01; done
  t1=$(awk '/first_frame_unix_us/ { print $2 }' "$frames")
  tw=$(awk '/window_created_unix_us/ { print $2 }' "$frames")
  echo $(((t1 - t0) / 1000)) >>"$work/$2.total"
  echo $(((t1 - tw) / 1000)) >>"$work/$2.own"
  stop "$app_pid"; app_pid=""
}
for _ in $(seq "$runs"); do
  start_once "$before" before
  start_once "$after" after
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for which in before after; do
  printf '%-6s start to first frame: median %s ms (runs: %s)\n' "$which" "$(median "$work/$which.total")" \
    "$(tr '\n' ' ' <"$work/$which.total")"
  printf '%-6s window created to first frame: median %s ms (runs: %s)\n' "$which" "$(median "$work/$which.own")" \
    "$(tr '\n' ' ' <"$work/$which.own")"
done
