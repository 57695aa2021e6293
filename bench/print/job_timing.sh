#!/usr/bin/env bash
# Wall time of 50 x 30 mm print jobs against labelprinter-sim answering at
# once, next to the waits the protocol mandates (1062 ms after 354 rows, 300 ms
# per extra status poll, 2 ms burst pauses). Target: each job takes no more
# than those waits plus 100 ms.
#
#   bench/print/job_timing.sh BUILD_DIR [JOBS]
#
# BUILD_DIR is a build configured with -DTOVIRA_BUILD_BENCHMARKS=ON; the
# script builds job_timing and labelprinter-sim there. Two rounds: the page is
# out at the first status poll, then only at the third.
set -euo pipefail

build=${1:?usage: job_timing.sh BUILD_DIR [JOBS]}
jobs=${2:-5}
cmake --build "$build" -j2 --target job_timing labelprinter-sim >/dev/null
sim="$build/labelprinter/tools/sim/labelprinter-sim"
timing="$build/bench/print/job_timing"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for polls in 1 3; do
  echo "== printer done at status poll $polls"
  "$sim" --status-polls "$polls" >"$work/sim.out" &
  sim_pid=$!
  # The first line of the simulator's output is its terminal's path.
  for _ in $(seq 100); do
    port=$(head -n 1 "$work/sim.out")
    [[ -n $port ]] && break
    sleep 0.05
  done
  "$timing" "$port" "$jobs" || status=$?
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  [[ ${status:-0} -eq 0 ]] || exit "$status"
done
