#!/usr/bin/env bash
# Builds and runs every test, in two lanes that share the machine:
#
#   Linux lane, in the foreground, one stage after the other:
#     1. the plain build (build-test/): all tests, the window's end-to-end
#        tests and the packaging checks included, and those that depend on
#        permissions once more as user nobody (scripts/test-nonroot.sh);
#     2. AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/): all
#        tests but the window and the packaging checks, which step 1 runs;
#     3. ThreadSanitizer (build-tsan/): only the transport tests and what
#        they need;
#     the builds of steps 2 and 3 run beside step 1's tests, at a lower
#     priority, and their tests after step 1's;
#     4. fuzzing (build-fuzz/, clang): each fuzz target for 20 s, one per core.
#   Windows lane, in the background from the start: the dependencies, the
#   Wine prefix and the cross build (build-windows/); then, once step 1 has
#   built the Linux printer simulator, the tests under Wine.
#
# A test waits on a window, a pseudo-terminal or Wine far more than it
# computes, so each lane's waiting is the other's compile time; builds that
# run beside tests do so at a lower priority. Every stage runs whatever
# happens to another; the run fails if any stage fails. It ends with a table
# of each stage's wall time and processor time (all cores).
#
#   --quick   the plain build and its tests only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
quick=0
[[ "${1:-}" == "--quick" ]] && quick=1

source scripts/stages.sh
run_started=$(stage_now)

# All groups in one apt-get call: each call pays for the package lists.
if [[ $quick -eq 1 ]]; then
  stage "packages" scripts/deps.sh build test
else
  stage "packages" scripts/deps.sh build test fuzz windows
fi

jobs=$(nproc)
export CMAKE_GENERATOR=Ninja
# ccache keeps compiled objects outside the clone, so a rerun on the same
# machine rebuilds only what changed; its results are exact, never stale.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the clone, so another clone of the same tree hits too.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi

# CI builds carry no debug information: it costs compile and link time and
# no test reads it. Sanitizer builds keep line tables, so that a report
# names the line, and -O1, which is all the instrumentation needs.
plain_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
sanitizer_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O1 -g1 -DNDEBUG"
                 "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG")

# build DIR TARGET [CMAKE OPTIONS...]
build() {
  local dir=$1 target=$2
  shift 2
  # A tree configured for another generator (Make, before) cannot switch.
  if [[ -f "$dir/CMakeCache.txt" ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S . -B "$dir" -DBUILD_TESTING=ON "${launcher[@]}" "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs" --target "$target"
}

# CI holds the project's own code to no warnings (-Wshadow -Wconversion
# included); a local run only reports them.
strict=()
[[ "${CI:-}" == "true" ]] && strict=(-DTOVIRA_WERROR=ON)

# The Windows lane's tests use the plain build's simulator; this file says
# when it is there ("ok") or will never be ("failed").
plain_done=$(mktemp "${TMPDIR:-/tmp}/tovira-plain.XXXXXX")
rm -f "$plain_done"
host_sim="$root/build-test/labelprinter/tools/sim/labelprinter-sim"
windows_pid=""
cleanup() {
  [[ -f "$plain_done" ]] || echo failed >"$plain_done"
  if [[ -n $windows_pid ]]; then
    kill -- "-$windows_pid" 2>/dev/null || true
  fi
  if [[ -n ${sanitizer_pid:-} ]]; then
    kill -- "-$sanitizer_pid" 2>/dev/null || true
  fi
  rm -rf "${sanitizer_state:-}"
}
trap cleanup EXIT

windows_lane() {
  bash scripts/build-windows.sh --host-sim "$host_sim" || return 1
  until [[ -f "$plain_done" ]]; do sleep 2; done
  if [[ "$(cat "$plain_done")" != ok ]]; then
    echo "windows: the plain build failed, so there is no Linux simulator for the Wine tests"
    stage_row "windows: tests (no simulator)" 0 FAILED
    return 1
  fi
  # The tests under Wine wait on timers too: back to full priority (root
  # may; anyone else runs them at the lower one).
  renice -n 0 -p "$BASHPID" >/dev/null 2>&1 || true
  bash scripts/build-windows.sh --tests-only
}

if [[ $quick -eq 0 ]]; then
  echo "== Windows lane started in the background (lines marked [windows])"
  # Its own process group, so that an interrupted run stops all of it.
  set -m
  (
    started=$(stage_now)
    set +e
    windows_lane 2>&1 | sed -u 's/^/[windows] /'
    lane=${PIPESTATUS[0]}
    set -e
    lane_cpu=$(mktemp "${TMPDIR:-/tmp}/tovira-lane-cpu.XXXXXX")
    times >"$lane_cpu"
    stage_row "windows lane (in the background)" "$(stage_since "$started")" \
      "$([[ $lane -eq 0 ]] && echo ok || echo FAILED)" "$(stage_cpu_seconds "$lane_cpu")"
    rm -f "$lane_cpu"
    exit "$lane"
  ) &
  windows_pid=$!
  set +m
fi

# The sanitizer builds compile while the plain tests run, which mostly wait
# on windows, ports and timers; at a lower priority, so that a test gets the
# CPU the moment it needs it, and at the Windows lane's, so that neither
# build starves the other. Each build's result goes to a file.
sanitizer_state=$(mktemp -d "${TMPDIR:-/tmp}/tovira-sanitizers.XXXXXX")
sanitizer_pid=""
sanitizer_lane() {
  renice -n 5 "$BASHPID" >/dev/null || true
  local result=0
  stage "asan+ubsan: build (beside the plain tests)" build build-asan all "${sanitizer_flags[@]}" \
    -DTOVIRA_SANITIZE=address,undefined -DTOVIRA_BUILD_GUI=OFF || result=$?
  echo "$result" >"$sanitizer_state/asan"
  result=0
  stage "tsan: build (beside the plain tests)" build build-tsan transport_tests "${sanitizer_flags[@]}" \
    -DTOVIRA_SANITIZE=thread -DTOVIRA_BUILD_GUI=OFF || result=$?
  echo "$result" >"$sanitizer_state/tsan"
}
built() { [[ "$(cat "$sanitizer_state/$1" 2>/dev/null)" == 0 ]]; }

status=0
echo "== plain build"
if stage "plain: build" build build-test all "${plain_flags[@]}" "${strict[@]}"; then
  echo ok >"$plain_done"
  plain_built=1
else
  echo failed >"$plain_done"
  plain_built=0
  status=1
fi
if [[ $quick -eq 0 ]]; then
  echo "== sanitizer builds started in the background (lines marked [sanitizers])"
  set -m
  ( sanitizer_lane 2>&1 | sed -u 's/^/[sanitizers] /' ) &
  sanitizer_pid=$!
  set +m
fi
# The Windows lane compiles at the plain build's priority, the longer of
# the two; from here on at the sanitizer builds' lower one, for the plain
# tests wait on timers.
[[ -n $windows_pid ]] && renice -n 5 -g "$windows_pid" >/dev/null 2>&1 || true
if [[ $plain_built -eq 1 ]]; then
  stage "plain: tests" ctest --test-dir build-test --output-on-failure -j"$jobs" || status=1
  # Root passes every permission check: these run again as an ordinary user.
  stage "plain: permission tests as nobody" scripts/test-nonroot.sh build-test || status=1
fi

if [[ $quick -eq 0 ]]; then
  wait "$sanitizer_pid" || true
  sanitizer_pid=""
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  if built asan; then
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      stage "asan+ubsan: tests" ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE install || status=1
  else
    status=1
  fi

  echo "== ThreadSanitizer (transport tests)"
  if built tsan; then
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
      stage "tsan: tests" ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L transport || status=1
  else
    status=1
  fi

  echo "== Fuzzing (each target 20 s; a crash fails the run)"
  stage "fuzz: build, 5 targets x 20 s, one per core" scripts/fuzz.sh || status=1

  echo "== waiting for the Windows lane"
  windows_status=0
  wait "$windows_pid" || windows_status=$?
  windows_pid=""
  [[ $windows_status -eq 0 ]] || status=1
fi

run_cpu=$(mktemp "${TMPDIR:-/tmp}/tovira-run-cpu.XXXXXX")
times >"$run_cpu"
stage_row "whole run" "$(stage_since "$run_started")" "$([[ $status -eq 0 ]] && echo ok || echo FAILED)" \
  "$(stage_cpu_seconds "$run_cpu")"
rm -f "$run_cpu"
stage_table
exit $status
