#!/usr/bin/env bash
# Cross-builds the Windows programs from this tree:
#
#   bash scripts/build-windows.sh                    # build-windows/: the .exe files
#   bash scripts/build-windows.sh --test             # the same, then the tests under Wine
#   bash scripts/build-windows.sh --host-sim PATH    # the Wine tests use this Linux simulator
#                                                    # (scripts/test.sh passes the plain build's)
#   bash scripts/build-windows.sh --tests-only       # the tests of the tree built before
#
# Installs what is missing (group "windows" of scripts/packages.txt), builds
# the libraries from Debian's sources once per machine (scripts/windows-deps.sh
# caches them outside the clone), creates the Wine prefix while they build,
# then configures and builds build-windows/. Each step's wall time goes to
# $TOVIRA_STAGE_LOG when scripts/test.sh runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build-windows"
run_tests=false
run_build=true
host_sim=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --test) run_tests=true; shift ;;
    --tests-only) run_tests=true; run_build=false; shift ;;
    --host-sim) host_sim=${2:?--host-sim needs a path}; shift 2 ;;
    *) echo "usage: build-windows.sh [--test | --tests-only] [--host-sim PATH]" >&2; exit 2 ;;
  esac
done

source "$here/stages.sh"
# The tests also need the Linux simulator, built from this tree.
if $run_tests; then bash "$here/deps.sh" build windows; else bash "$here/deps.sh" windows; fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
jobs=${TOVIRA_JOBS:-$(nproc)}

# One Wine prefix per machine and Wine version, created once: wineboot takes
# a while, mostly waiting, so it runs while the libraries build.
wine_version=$(/usr/lib/wine/wine64 --version 2>/dev/null | tr -c 'A-Za-z0-9.\n' '_')
wine_prefix=${TOVIRA_WINE_PREFIX:-${HOME:-/root}/.cache/tovira-qr/wine-prefix-$wine_version}

build_and_prefix() {
  export WINEDEBUG=-all
  prefix_pid=""
  if [[ ! -f "$wine_prefix/system.reg" ]]; then
    (
      started=$(stage_now)
      rm -rf "$wine_prefix.partial" && mkdir -p "$wine_prefix.partial"
      WINEPREFIX="$wine_prefix.partial" WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot -i
      WINEPREFIX="$wine_prefix.partial" /usr/lib/wine/wineserver -w
      # Complete or absent: an interrupted wineboot must not leave a prefix
      # that later runs take for a finished one.
      rm -rf "$wine_prefix" && mv "$wine_prefix.partial" "$wine_prefix"
      stage_row "windows: Wine prefix (beside the libraries)" "$(stage_since "$started")" ok
    ) &
    prefix_pid=$!
  fi

  started=$(stage_now)
  deps_status=0
  mapfile -t prefixes < <(TOVIRA_JOBS=$jobs bash "$here/windows-deps.sh" "$build/deps-src"; echo "exit:$?") || true
  [[ "${prefixes[-1]}" == "exit:0" ]] || deps_status=1
  unset 'prefixes[-1]'
  stage_row "windows: dependencies" "$(stage_since "$started")" "$([[ $deps_status -eq 0 ]] && echo ok || echo FAILED)"

  if [[ -n $prefix_pid ]]; then
    if ! wait "$prefix_pid"; then
      stage_row "windows: Wine prefix (beside the libraries)" 0 FAILED
      echo "build-windows: creating the Wine prefix failed" >&2
      exit 1
    fi
  fi
  [[ $deps_status -eq 0 ]] || { echo "build-windows: a Windows dependency failed to build" >&2; exit 1; }

  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

  if $run_tests && [[ -z $host_sim ]]; then
    # The printer simulator for the build machine: the Windows tool prints to it.
    cmake -S "$root" -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIRA_BUILD_GUI=OFF \
      -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
    stage "windows: Linux simulator" cmake --build "$build/host" -j"$jobs" --target labelprinter-sim >/dev/null
    host_sim="$build/host/labelprinter/tools/sim/labelprinter-sim"
  fi
  host_sim_option=()
  [[ -n $host_sim ]] && host_sim_option=(-DTOVIRA_HOST_SIM="$host_sim")

  prefix_list=$(IFS=';'; echo "${prefixes[*]}")
  configure_and_build() {
    # A tree configured for another generator (Make, before) cannot switch.
    if [[ -f "$build/CMakeCache.txt" ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
      rm -f "$build/CMakeCache.txt" && rm -rf "$build/CMakeFiles"
    fi
    # pkg-config's answers stay in the cache: when a library was rebuilt into
    # a new folder, the tree must look again or it links the old one.
    if [[ -f "$build/CMakeCache.txt" ]] && ! grep -qxF "TOVIRA_WINDOWS_PREFIX:STRING=$prefix_list" "$build/CMakeCache.txt"; then
      rm -f "$build/CMakeCache.txt"
    fi
    cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
      -DTOVIRA_WINDOWS_PREFIX="$prefix_list" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-run.sh;$wine_prefix" \
      -DTOVIRA_BUILD_GUI=ON \
      "${host_sim_option[@]}" "${launcher[@]}" >/dev/null &&
      cmake --build "$build" -j"$jobs"
  }
  stage "windows: project" configure_and_build
}
if $run_build; then
  build_and_prefix
elif [[ ! -f "$wine_prefix/system.reg" || ! -f "$build/CTestTestfile.cmake" ]]; then
  echo "build-windows: --tests-only needs a built tree and its Wine prefix" >&2
  exit 1
fi

if $run_tests; then
  export WINEPREFIX="$wine_prefix"
  # Test programs run two at a time; those that share a COM port, the
  # display or the installer are marked RUN_SERIAL and run alone. (A server
  # kept alive across programs would save a second per start, but under load
  # the window's test then lost keys: each program starts its own.)
  stage "windows: tests under Wine" ctest --test-dir "$build" --output-on-failure -j"$jobs"
fi
