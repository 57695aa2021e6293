#!/usr/bin/env bash
# The Windows labelprinter.exe over Bluetooth LE under Wine: the fake Windows
# Runtime component (fake_ble/, registered by fake_ble/register.sh) plays a
# printer whose frames reach the Linux simulator through a COM port linked to
# the simulator's terminal. Scan, a job with copies whose pages scan back to
# the link, an unknown address, a printer that never answers, a link lost
# mid-job, no adapter and a radio switched off.
#
#   ble_print_wine.sh WINE_RUN WINEPREFIX LABELPRINTER_EXE MAKE_LABEL_EXE SIM ARTIFACTS
set -euo pipefail
wine_run=$1 prefix=$2 tool=$3 make_label=$4 sim=$5 artifacts=$6
rm -rf "$artifacts" && mkdir -p "$artifacts/pages"
label="$artifacts/label.png"
uri='mailto:?to=pd&subject=BLE%20test&body=Ada%20Lovelace'
printer=C0:11:22:33:44:55
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

wine() { bounded 120 "$(basename "$1") ${2:-}" "$wine_run" "$prefix" "$@"; }
# run NAME ENV... -- ARGS...: labelprinter.exe with the fake set by ENV;
# its output in $output, its status in $rc, the time it took in $took.
run() {
  local name=$1 started=$SECONDS
  shift
  local settings=()
  while [[ $1 != -- ]]; do settings+=("$1"); shift; done
  shift
  rc=0
  output=$(
    ((${#settings[@]} == 0)) || export "${settings[@]}"
    bounded 120 "labelprinter.exe $name" "$wine_run" "$prefix" "$tool" "$@" 2>&1
  ) || rc=$?
  output=$(tr -d '\r' <<<"$output")
  took=$((SECONDS - started))
  printf '%s (%s s, exit %s):\n%s\n' "$name" "$took" "$rc" "$output" >>"$artifacts/labelprinter.log"
}

sim_pid=""
link="$prefix/dosdevices/com7"
cleanup() {
  local status=$?
  stop "$sim_pid"
  rm -f "$link"
  [[ -s $artifacts/sim.err ]] && echo "simulator's errors: $(cat "$artifacts/sim.err")" >&2
  exit "$status"
}
trap cleanup EXIT

wine "$make_label" "Z:$label" "$uri" Ada Lovelace
[[ -s "$label" ]] || { echo "FAILED: make_label.exe wrote no label" >&2; exit 1; }

exec {sim_out}< <(exec "$sim" --out "$artifacts/pages" 2>"$artifacts/sim.err")
sim_pid=$!
read -r -t 10 pty <&"$sim_out" || pty=""
[[ "$pty" == /dev/pts/* ]] || { echo "FAILED: the simulator gave no terminal (got '$pty')" >&2; exit 1; }
ln -sfn "$pty" "$link"
ready=(TOVIRA_FAKE_BLE=printer TOVIRA_FAKE_BLE_PORT=COM7)

# Scan: the printer, under its advertised name, and nothing else.
run scan "${ready[@]}" -- scan
check "scan exits 0" test "$rc" -eq 0
check "scan lists the printer by address and name" test "$output" = "$printer	B1-4242"
run "scan --first" "${ready[@]}" -- scan --first
check "scan --first ends with the first printer" test "$rc" -eq 0 -a "$output" = "$printer	B1-4242"

# A job with two copies: the printer counts both, and the page the simulator
# rebuilt (one per job) scans back to the link.
run print "${ready[@]}" -- print --address "ble:$printer" --copies 2 "Z:$label"
check "print over Bluetooth LE exits 0" test "$rc" -eq 0
check "the printer counted both copies" grep -qxF "2 of 2 printed" <<<"$output"
check "it reports two copies on the printer" grep -qF "2 copies) on ble:$printer" <<<"$output"
read -r -t 20 page <&"$sim_out" || page=""
png=${page##* }
check "the simulator rebuilt the page" test -s "$png"
[[ -s "$png" ]] && check "the page scans back to the link" test "$(zbarimg --quiet --raw "$png")" = "$uri"
check "the simulator saw no protocol violation" test ! -s "$artifacts/sim.err"

# An address no printer has: no connection is tried.
run unknown "${ready[@]}" -- print --address ble:11:22:33:44:55:77 "Z:$label"
check "an unknown address fails with exit status 1" test "$rc" -eq 1
check "it names the address" test "$output" = "error: ble:11:22:33:44:55:77: transport error: bluetooth device not found: 11:22:33:44:55:77"

# A printer that takes every frame and never answers: the handshake times out.
run silent TOVIRA_FAKE_BLE=printer -- print --address "ble:$printer" "Z:$label"
check "a printer that never answers fails with exit status 1" test "$rc" -eq 1
check "it says the printer did not answer" grep -qi "timeout\|timed out" <<<"$output"

# The link is lost after the handshake, in the middle of the page's rows.
run lost "${ready[@]}" TOVIRA_FAKE_BLE_DROP_AFTER=150 -- print --address "ble:$printer" "Z:$label"
check "a link lost mid-job fails with exit status 1" test "$rc" -eq 1
check "it says the printer is unreachable" grep -qF "the printer is unreachable" <<<"$output"
read -r -t 2 page <&"$sim_out" && check "no page is printed after a lost link ($page)" false

# No adapter, and a radio switched off: one clear line each.
run "no adapter" -- scan
check "scan without an adapter fails with one line" test "$rc" -eq 1 -a "$output" = "error: transport error: no bluetooth adapter found"
run "no adapter" -- print --address "ble:$printer" "Z:$label"
check "print without an adapter fails with one line" test "$rc" -eq 1 -a "$output" = "error: ble:$printer: transport error: no bluetooth adapter found"
run "radio off" TOVIRA_FAKE_BLE=off -- scan
check "scan with the radio off fails with one line" test "$rc" -eq 1 -a "$output" = "error: transport error: Bluetooth is switched off"

[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
