#!/usr/bin/env bash
# Time from closing the window (dropping the panel's state, which stops its
# worker) to the process's exit, while a Bluetooth LE print or scan waits on
# BlueZ that never answers: the fake BlueZ on a private bus, its Connect (for
# a print) or StartDiscovery (for a scan) left without reply. The stop comes
# 5 s in, inside the hanging call. Target: under 2 s.
#
#   bench/print/ble_stop.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a build configured with -DTOVIRA_BUILD_BENCHMARKS=ON; the
# script builds ble_stop and labelprinter-sim there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/../../labelprinter/tests/ble
build=${1:?usage: ble_stop.sh BUILD_DIR [RUNS]}
runs=${2:-3}
cmake --build "$build" -j2 --target ble_stop labelprinter-sim >/dev/null
program=$build/bench/print/ble_stop
sim=$build/labelprinter/tools/sim/labelprinter-sim
printer=/org/bluez/hci0/dev_C0_11_22_33_44_55

work=$(mktemp -d)
bus_pid="" fake_pid=""
cleanup() {
  [[ -n $fake_pid ]] && kill "$fake_pid" 2>/dev/null && wait "$fake_pid" 2>/dev/null
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

dbus-daemon --config-file="$fixture/bus.conf" --nofork --print-address >"$work/bus.out" &
bus_pid=$!
for _ in $(seq 100); do [[ -s $work/bus.out ]] && break; sleep 0.05; done
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/bus.out")

for mode in print scan; do
  option=--connect-hangs
  [[ $mode == scan ]] && option=--discovery-hangs
  /usr/bin/python3 "$fixture/fake_bluez.py" --sim "$sim" "$option" >"$work/fake.out" 2>"$work/fake.err" &
  fake_pid=$!
  for _ in $(seq 200); do grep -qx ready "$work/fake.out" && break; sleep 0.05; done
  # Timed from the "stopping" line to the exit, both seen from here.
  python3 - "$program" "$mode" "$printer" "$runs" <<'PY'
import subprocess, sys, time
program, mode, printer, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
for run in range(runs):
    started = time.monotonic()
    child = subprocess.Popen([program, mode, "5", printer], stderr=subprocess.PIPE, text=True)
    for line in child.stderr:
        if line.strip() == "stopping":
            stopping = time.monotonic()
            break
    child.wait()
    ended = time.monotonic()
    print(f"{mode}: stop at {stopping - started:.2f} s, exit {ended - stopping:.3f} s after the stop "
          f"(exit status {child.returncode})")
PY
  kill "$fake_pid"; wait "$fake_pid" 2>/dev/null || true
  fake_pid=""
done
