#!/usr/bin/env bash
# The driver as a package of its own: configures, builds and installs
# labelprinter/ alone, then builds a consumer outside the tree against the
# installed files, once through find_package(labelprinter) and once through
# pkg-config, and runs both.
#
#   tests/install/driver_package.sh
#
# Work happens in a temporary folder, removed at the end. ccache is used when
# it is installed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lp-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# What this checks is the package (a standalone configure, the install and
# both ways of finding it), not the code generation: unoptimised and without
# debug information, the driver compiles in a fraction of the time.
quick_build=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O0 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O0 -DNDEBUG")
# CMake's default generator, as docs/building.md builds the driver alone
# (CI exports CMAKE_GENERATOR=Ninja for its own trees).
env -u CMAKE_GENERATOR cmake -S "$repo/labelprinter" -B "$work/lp" "${quick_build[@]}" "${launcher[@]}" >/dev/null
grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$work/lp/CMakeCache.txt" ||
  { echo "driver_package: the driver was not configured with Unix Makefiles" >&2; exit 1; }
cmake --build "$work/lp" -j1 >/dev/null
cmake --install "$work/lp" --prefix "$work/lp-root" >/dev/null

expected=$'555521010323aaaa\nUSB 3513:0002'
check() {  # NAME OUTPUT
  if [[ "$2" != "$expected" ]]; then
    printf 'driver_package: %s printed\n%s\ninstead of\n%s\n' "$1" "$2" "$expected" >&2
    exit 1
  fi
  echo "driver_package: $1 ok"
}

cmake -S "$repo/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/lp-root" "${quick_build[@]}" \
  "${launcher[@]}" \
  >/dev/null
cmake --build "$work/consumer" >/dev/null
check "find_package consumer" "$("$work/consumer/consumer")"

pc_dir=$(dirname "$(find "$work/lp-root" -name labelprinter.pc)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs --static labelprinter)
# shellcheck disable=SC2086  # the flags are words
g++ -std=c++23 -O0 "$repo/tests/install/consumer/main.cpp" -o "$work/pc-consumer" $flags
check "pkg-config consumer" "$("$work/pc-consumer")"

test -x "$work/lp-root/bin/labelprinter"
echo "driver_package: bin/labelprinter installed"
cmp -s "$repo/LICENSE" "$work/lp-root/share/doc/labelprinter/LICENSE" ||
  { echo "driver_package: share/doc/labelprinter/LICENSE is not the project's licence" >&2; exit 1; }
echo "driver_package: its licence installed"
