#!/usr/bin/env bash
# Builds the program (release build in build/) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)" --target tovira-qr
exec build/src/app/tovira-qr "$@"
