#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, quietly:
#
#   scripts/wine-run.sh WINEPREFIX PROGRAM.exe [ARGS...]
#
# The cross build's CMAKE_CROSSCOMPILING_EMULATOR, so CTest runs the Windows
# test programs through it. The prefix is created by scripts/build-windows.sh
# (wineboot) once and reused.
set -euo pipefail
export WINEPREFIX=${1:?usage: wine-run.sh WINEPREFIX PROGRAM [ARGS...]}
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec /usr/lib/wine/wine64 "$@"
