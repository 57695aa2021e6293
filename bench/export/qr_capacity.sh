#!/usr/bin/env bash
# For the sticker and each label preset: how long a sample mailto URI can
# be while its layout, thresholded at 128 as the printer sees it, still
# decodes to the exact URI, with zbar (zbarimg) and, separately, with ZXing
# (ZXingReader).
#
#   bench/export/qr_capacity.sh BUILD_DIR [STEP]
#
# BUILD_DIR is a build configured with -DTOVIRA_BUILD_BENCHMARKS=ON; the
# script builds qr_capacity_render there. Lengths from 100 bytes up to the
# longest URI that renders at all are tried every STEP bytes (default 50).
# Decoding is not monotonic in the length (a shorter URI can fail where a
# longer one scans), so each decoder gets three figures:
#   clean:  the longest length up to which every tried length decoded
#   max:    the longest tried length that decoded at all
#   fails:  how many tried lengths failed
set -euo pipefail

build=${1:?usage: qr_capacity.sh BUILD_DIR}
cmake --build "$build" -j2 --target qr_capacity_render >/dev/null
render="$build/bench/export/qr_capacity_render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# decodes DECODER PNG LENGTH: 0 when the image decodes to the URI.
decodes() {
  local decoder=$1 png=$2 want got
  want=$("$render" --print "$3")
  case $decoder in
    zbar) got=$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable "$png" 2>/dev/null) || return 1 ;;
    zxing) got=$(ZXingReader -format QRCode -bytes "$png" 2>/dev/null) || return 1 ;;
  esac
  [[ $got == "$want" ]]
}

step=${2:-50}

# The longest URI that still renders at all (version 40, level L).
lo=100 hi=5000
while ((hi - lo > 1)); do
  mid=$(((lo + hi) / 2))
  if "$render" sticker "$mid" "$work/probe.png" >/dev/null 2>&1; then lo=$mid; else hi=$mid; fi
done
max_renderable=$lo
lengths=($(seq 100 "$step" "$max_renderable"))
((${lengths[-1]} == max_renderable)) || lengths+=("$max_renderable")

printf '%-14s | %-26s | %-26s\n' "" "zbar" "zxing"
printf '%-14s | %8s %8s %8s | %8s %8s %8s\n' layout clean max fails clean max fails
for layout in sticker Mm50x30 Mm40x30 Mm50x70 Mm40x40 Mm25x25QrOnly; do
  declare -A clean=() best=() fails=() broken=()
  for length in "${lengths[@]}"; do
    png="$work/$layout-$length.png"
    "$render" "$layout" "$length" "$png" >/dev/null
    for decoder in zbar zxing; do
      if decodes "$decoder" "$png" "$length"; then
        best[$decoder]=$length
        [[ -n ${broken[$decoder]:-} ]] || clean[$decoder]=$length
      else
        broken[$decoder]=1
        fails[$decoder]=$((${fails[$decoder]:-0} + 1))
      fi
    done
    rm -f "$png"
  done
  printf '%-14s | %8s %8s %8s | %8s %8s %8s\n' "$layout" \
    "${clean[zbar]:-none}" "${best[zbar]:-none}" "${fails[zbar]:-0}" \
    "${clean[zxing]:-none}" "${best[zxing]:-none}" "${fails[zxing]:-0}"
  unset clean best fails broken
done
echo "tried ${#lengths[@]} lengths from 100 to $max_renderable bytes (every $step); longest URI that renders: $max_renderable bytes"
