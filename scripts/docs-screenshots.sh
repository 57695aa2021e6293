#!/usr/bin/env bash
# Makes the README's two pictures from the artifacts of an end-to-end run
# (tests/e2e/window_e2e.sh): the window with its generated code, and the
# 50 × 30 mm label page as the simulated printer rebuilt it from the bytes it
# received. Both are written as small PNGs under docs/.
#
# usage: scripts/docs-screenshots.sh [ARTIFACT_DIR]   (default build-gui/tests/e2e/artifacts)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
artifacts=${1:-$root/build-gui/tests/e2e/artifacts}
for f in window.png printed-page.png; do
  [[ -s $artifacts/$f ]] || { echo "no $artifacts/$f: run the window_e2e test first" >&2; exit 1; }
done
mkdir -p "$root/docs"

# The window at its own size; a 64-colour palette keeps the file small while
# the text stays sharp (the interface has few colours).
convert "$artifacts/window.png" -strip +dither -colors 64 "PNG8:$root/docs/window.png"
# The printed page is black and white: one bit per pixel.
convert "$artifacts/printed-page.png" -strip -colorspace Gray -threshold 50% -depth 1 \
  "PNG:$root/docs/printed-label-50x30.png"
ls -l "$root/docs/window.png" "$root/docs/printed-label-50x30.png"
