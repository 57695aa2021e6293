#!/usr/bin/env bash
# Cross-builds the Windows programs from this tree:
#
#   bash scripts/build-windows.sh          # build-windows/: the .exe files
#   bash scripts/build-windows.sh --test   # the same, then the tests under Wine
#
# Installs what is missing (group "windows" of scripts/packages.txt), builds
# the libraries from Debian's sources once per machine (scripts/windows-deps.sh
# caches them outside the clone), then configures and builds build-windows/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build-windows"
run_tests=false
for arg in "$@"; do
  case $arg in
    --test) run_tests=true ;;
    *) echo "usage: build-windows.sh [--test]" >&2; exit 2 ;;
  esac
done

# The tests also need the Linux simulator, built from this tree.
if $run_tests; then bash "$here/deps.sh" build windows; else bash "$here/deps.sh" windows; fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
jobs=${TOVIRA_JOBS:-2}
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }'; }

started=$(seconds)
mapfile -t prefixes < <(TOVIRA_JOBS=$jobs bash "$here/windows-deps.sh" "$build/deps-src")
echo "build-windows: dependencies ready in $(elapsed "$started") s"

# One Wine prefix per machine and Wine version, created once: wineboot takes
# a while, and every test program runs in it.
wine_version=$(/usr/lib/wine/wine64 --version 2>/dev/null | tr -c 'A-Za-z0-9.\n' '_')
wine_prefix=${TOVIRA_WINE_PREFIX:-${HOME:-/root}/.cache/tovira-qr/wine-prefix-$wine_version}
if [[ ! -f "$wine_prefix/system.reg" ]]; then
  started=$(seconds)
  mkdir -p "$wine_prefix"
  WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot -i
  WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -w
  echo "build-windows: Wine prefix created in $(elapsed "$started") s"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

host_sim=()
if $run_tests; then
  # The printer simulator for the build machine: the Windows tool prints to it.
  started=$(seconds)
  cmake -S "$root" -B "$build/host" -DCMAKE_BUILD_TYPE=Release -DTOVIRA_BUILD_GUI=OFF -DBUILD_TESTING=OFF \
    "${launcher[@]}" >/dev/null
  cmake --build "$build/host" -j"$jobs" --target labelprinter-sim >/dev/null
  host_sim=(-DTOVIRA_HOST_SIM="$build/host/labelprinter/tools/sim/labelprinter-sim")
  echo "build-windows: Linux simulator built in $(elapsed "$started") s"
fi

prefix_list=$(IFS=';'; echo "${prefixes[*]}")
started=$(seconds)
cmake -S "$root" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
  -DTOVIRA_WINDOWS_PREFIX="$prefix_list" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-run.sh;$wine_prefix" \
  -DTOVIRA_BUILD_GUI=ON \
  "${host_sim[@]}" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
echo "build-windows: project built in $(elapsed "$started") s"

if $run_tests; then
  started=$(seconds)
  WINEPREFIX="$wine_prefix" ctest --test-dir "$build" --output-on-failure -j1
  echo "build-windows: Wine tests passed in $(elapsed "$started") s"
fi
