#!/usr/bin/env bash
# The Windows tovira-qr.exe works on record files without its window: `print`
# of three records over a COM port under Wine to the Linux simulator gives
# three pages, each scanning back to its record's link; a bad record among
# three prints nothing; `export` writes a PNG that scans back to the link.
#
#   cli_print_wine.sh WINE_RUN WINEPREFIX TOVIRA_EXE SIM ARTIFACTS
set -euo pipefail
wine_run=$1 prefix=$2 program=$3 sim=$4 artifacts=$5
rm -rf "$artifacts" && mkdir -p "$artifacts/pages"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

wine_limit=120
wine() { bounded "$wine_limit" "$(basename "$1") ${2:-}" "$wine_run" "$prefix" "$@"; }

sim_pid=""
link="$prefix/dosdevices/com7"
cleanup() {  # keeps the script's exit status
  local status=$?
  stop "$sim_pid"
  [[ -s $artifacts/sim.err ]] && echo "simulator's errors: $(cat "$artifacts/sim.err")" >&2
  rm -f "$link"
  exit "$status"
}
trap cleanup EXIT

record() {  # record FILE FIRST_NAME: a short record as the window saves it
  {
    echo "tovira-qr-record 1"
    for key in first_name middle_name last_name nick_name parent_guardian_name gender date_of_birth height_inches \
      weight_pounds eyes hair glasses race health_notes primary_phone alternate_phones address city state zip; do
      case $key in
        first_name) echo "$key: $2" ;;
        last_name) echo "$key: Lee" ;;
        primary_phone) echo "$key: 555 123 4567" ;;
        *) echo "$key:" ;;
      esac
    done
  } >"$1"
}
# A name beyond ASCII: the program must open the file and name it.
records=("$artifacts/ana.txt" "$artifacts/ben.txt" "$artifacts/zoë.txt")
record "${records[0]}" Ana
record "${records[1]}" Ben
record "${records[2]}" Zoë
printf 'tovira-qr-record 1\nfirst_name: Cleo\n' >"$artifacts/cleo.txt"  # cut short

exec {sim_out}< <(exec "$sim" --out "$artifacts/pages" 2>"$artifacts/sim.err")
sim_pid=$!
read -r -t 10 pty <&"$sim_out" || pty=""
[[ "$pty" == /dev/pts/* ]] ||
  { echo "FAILED: the simulator gave no terminal within 10 s (got '$pty'): $(cat "$artifacts/sim.err")" >&2; exit 1; }
ln -sfn "$pty" "$link"

links=()
for file in "${records[@]}"; do
  links+=("$(wine "$program" link "Z:$file" | tr -d '\r')")
  check "link of $(basename "$file") is one mailto: line" grep -qx 'mailto:?to=pd&subject=[^&]*&body=[^&]*' <<<"${links[-1]}"
done

rc=0
output=$(wine "$program" print --address usb:COM7 "Z:${records[0]}" "Z:${records[1]}" "Z:${records[2]}" \
  2>"$artifacts/print.err") || rc=$?
output=$(tr -d '\r' <<<"$output")
echo "$output" | tee "$artifacts/print.out"
check "tovira-qr.exe print of three records exits 0" test "$rc" -eq 0
check "it says nothing on standard error" test ! -s "$artifacts/print.err"
check "it counts the third job out by the file's name" grep -qxF "Printing 3 of 3: Z:${records[2]}…" <<<"$output"
check "it ends with the count" test "$(tail -n 1 <<<"$output")" = "3 records printed."
for i in 0 1 2; do
  read -r -t 20 page <&"$sim_out" || page=""
  echo "simulator: $page"
  png=${page##* }
  check "the simulator rebuilt page $((i + 1))" test -s "$png"
  [[ -s "$png" ]] && check "page $((i + 1)) scans back to $(basename "${records[i]}")'s link" \
    test "$(zbarimg --quiet --raw "$png")" = "${links[i]}"
done

rc=0
output=$(wine "$program" print --address usb:COM7 "Z:${records[0]}" "Z:$artifacts/cleo.txt" "Z:${records[1]}" \
  2>"$artifacts/bad.err") || rc=$?
errors=$(tr -d '\r' <"$artifacts/bad.err")
check "a bad record among three: exit status 1" test "$rc" -eq 1
check "nothing on standard output" test -z "$output"
check "one line naming the bad record ($errors)" \
  grep -qxE "error: Z:$artifacts/cleo.txt: This record is damaged: .*" <<<"$errors"
check "only that line" test "$(wc -l <<<"$errors")" -eq 1
page=""
read -r -t 3 page <&"$sim_out" || true
check "no page printed" test -z "$page"

rc=0
wine "$program" export "Z:${records[2]}" --sticker --out "Z:$artifacts/zoë-sticker.png" >"$artifacts/export.out" || rc=$?
check "tovira-qr.exe export exits 0" test "$rc" -eq 0
check "the sticker scans back to the link" test "$(zbarimg --quiet --raw "$artifacts/zoë-sticker.png")" = "${links[2]}"

check "the simulator saw no protocol violation" test ! -s "$artifacts/sim.err"
[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
