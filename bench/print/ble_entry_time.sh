#!/usr/bin/env bash
# Time from "Scan for printers" to a Bluetooth LE printer's entry in the
# list, against the fake BlueZ: a printer advertising at once, then one heard
# half a second into the scan. Goal: under 1 s for the first.
#
#   bench/print/ble_entry_time.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a build configured with -DTOVIRA_BUILD_BENCHMARKS=ON.
set -euo pipefail
build=${1:?usage: ble_entry_time.sh BUILD_DIR [RUNS]}
runs=${2:-5}
cmake --build "$build" -j2 --target ble_entry_time >/dev/null
for heard in 0 0.5; do
  "$build/bench/print/ble_entry_time" "$runs" "$heard" | tail -n 1
done
