#!/usr/bin/env bash
# The Windows labelprinter.exe prints over a COM port under Wine to the Linux
# simulator, and the page the simulator rebuilt scans back to the link.
#
#   serial_print_wine.sh WINE_RUN WINEPREFIX LABELPRINTER_EXE MAKE_LABEL_EXE PORT_TOOL_EXE SIM ARTIFACTS
#
# Wine makes a COM port of whatever its prefix's dosdevices/comN links to; here
# the simulator's pseudo-terminal. COM5 is opened by its plain name, COM12 by
# the \\.\ form that ports from COM10 on need. While one program holds COM5,
# another is refused; settings a stray program left are replaced.
set -euo pipefail
wine_run=$1 prefix=$2 tool=$3 make_label=$4 port_tool=$5 sim=$6 artifacts=$7
rm -rf "$artifacts" && mkdir -p "$artifacts/pages"
# A name beyond ASCII and beyond Latin-1: the tool must open it and say it.
label="$artifacts/štítek Zoë.png"
uri='mailto:?to=pd&subject=Wine%20test&body=Ada%20Lovelace%0APhone%3A%20555-0100'
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# Each Wine program gets a bound: one that hangs fails here, by name.
wine_limit=120
wine() { bounded "$wine_limit" "$(basename "$1") ${2:-}" "$wine_run" "$prefix" "$@"; }

sim_pid=""
holder_pid=""
links=()
release_holder() {  # lets port_tool go; it must end within 30 s
  touch "$artifacts/release"
  local deadline=$((SECONDS + 30)) line
  while alive "$holder_pid" && ((SECONDS < deadline)); do sleep 0.1; done
  if alive "$holder_pid"; then
    echo "FAILED: port_tool did not end within 30 s of its release" >&2
    failures=$((failures + 1))
    stop "$holder_pid"
  fi
  wait "$holder_pid" 2>/dev/null || true
  # What it said after "holding"; a Wine process it left may keep the pipe open.
  while read -r -t 1 line <&"$holder_out"; do echo "port_tool: $line"; done
  holder_pid=""
}
cleanup() {  # keeps the script's exit status
  local status=$?
  [[ -n "$holder_pid" ]] && release_holder
  stop "$sim_pid"
  [[ -s $artifacts/sim.err ]] && echo "simulator's errors: $(cat "$artifacts/sim.err")" >&2
  for link in "${links[@]}"; do rm -f "$link"; done
  exit "$status"
}
trap cleanup EXIT

# The label, made by the Windows code.
wine "$make_label" 'Z:'"$label" "$uri" Ada Lovelace
[[ -s "$label" ]] || { echo "FAILED: make_label.exe wrote no label" >&2; exit 1; }
cp "$label" "$artifacts/label.png"  # for the commands below, split at spaces

# The simulator alone writes to the stream read here: its terminal's path
# first, then one line per page. Its pid comes from this shell ($! of the
# process substitution, which the simulator replaces), and its errors go to
# a file, so that nothing of it holds CTest's output open.
exec {sim_out}< <(exec "$sim" --out "$artifacts/pages" 2>"$artifacts/sim.err")
sim_pid=$!
read -r -t 10 pty <&"$sim_out" || pty=""
[[ "$pty" == /dev/pts/* ]] ||
  { echo "FAILED: the simulator gave no terminal within 10 s (got '$pty'): $(cat "$artifacts/sim.err")" >&2; exit 1; }

print_via() {  # print_via COMN ADDRESS
  local port=$1 address=$2 link="$prefix/dosdevices/${1,,}" output page rc=0
  ln -sfn "$pty" "$link"
  links+=("$link")
  output=$(wine "$tool" print --address "$address" 'Z:'"$label" 2>&1) || rc=$?
  echo "$output" | tee -a "$artifacts/labelprinter.log"
  check "labelprinter.exe print --address $address exits 0" test "$rc" -eq 0
  check "it reports the port it printed on" grep -qF "on $address" <<<"$output"
  check "it names the label as given" grep -qF "printed Z:$label (" <<<"$output"
  read -r -t 20 page <&"$sim_out" || page=""
  echo "simulator: $page"
  local png=${page##* }
  check "the simulator rebuilt a page" test -s "$png"
  [[ -s "$png" ]] && check "the page scans back to the link" test "$(zbarimg --quiet --raw "$png")" = "$uri"
  rm -f "$link"
}

# A job holds COM5 (port_tool opens it as labelprinter.exe does); a second
# program must not share the port, by whatever name it asks for it.
link="$prefix/dosdevices/com5"
ln -sfn "$pty" "$link"
links+=("$link")
job_settings="baud 115200 bits 8 parity 0 stop 0 cts 0 rts 1 outx 0 inx 0 null 0 dsr-sense 0 abort 0"
wine "$port_tool" spoil COM5
stray=$(wine "$port_tool" settings COM5 | tr -d '\r')
check "a stray program left other settings ($stray)" test "$stray" != "$job_settings"
exec {holder_out}< <(exec "$wine_run" "$prefix" "$port_tool" hold COM5 "Z:$artifacts/release" 2>&1)
holder_pid=$!
read -r -t 30 holding <&"$holder_out" || holding=""
check "a job holds COM5" test "$(tr -d '\r' <<<"$holding")" = "holding COM5"
settings=$(wine "$port_tool" settings COM5 | tr -d '\r')
check "the job set every line setting ($settings)" test "$settings" = "$job_settings"
for address in 'usb:COM5' 'usb:\\.\com5'; do
  rc=0
  output=$(wine "$tool" print --address "$address" "Z:$artifacts/label.png" 2>&1) || rc=$?
  echo "$output" | tee -a "$artifacts/labelprinter.log"
  check "labelprinter.exe print --address $address fails while COM5 is held" test "$rc" -eq 1
  check "it says the port is busy" \
    test "$(tr -d '\r' <<<"$output")" = "error: $address: transport error: port is busy: ${address#usb:} is open in another program"
done
release_holder
rm -f "$link"

# Released, the port prints again.
print_via COM5 'usb:COM5'
print_via COM12 'usb:\\.\COM12'

# The prefix's Bluetooth LE (the fake component, set up for no adapter):
# both address forms and the scan end with one clear message, after the
# address a job was given.
unavailable='transport error: no bluetooth adapter found'
for args in "print --address ble:AA:BB Z:$artifacts/label.png" "print --address C0:11:22 Z:$artifacts/label.png" "scan"; do
  expected="error: $unavailable"
  [[ $args == print* ]] && expected="error: $(awk '{ print $3 }' <<<"$args"): $unavailable"
  rc=0
  # shellcheck disable=SC2086
  output=$(wine "$tool" $args 2>&1) || rc=$?
  check "labelprinter.exe $args fails with exit status 1" test "$rc" -eq 1
  check "labelprinter.exe $args names the missing adapter" test "$(tr -d '\r' <<<"$output")" = "$expected"
done

# Enumeration works under Wine (it has no USB serial devices to report).
rc=0
wine "$tool" list >"$artifacts/list.txt" 2>&1 || rc=$?
check "labelprinter.exe list exits 0" test "$rc" -eq 0

check "the simulator saw no protocol violation" test ! -s "$artifacts/sim.err"

[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
