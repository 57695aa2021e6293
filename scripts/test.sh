#!/usr/bin/env bash
# Builds and runs every test:
#   1. the plain build (build-test/): all tests, the window's end-to-end test included;
#   2. AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/): all tests but the window
#      and the packaging checks, which the plain build runs;
#   3. ThreadSanitizer (build-tsan/): the transport tests;
#   4. fuzzing (build-fuzz/, clang): each fuzz target for 20 s (scripts/fuzz.sh);
#   5. the Windows build (build-windows/, mingw-w64): its tests under Wine
#      (scripts/build-windows.sh --test).
# --quick runs step 1 only.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[[ "${1:-}" == "--quick" ]] && quick=1

scripts/deps.sh build test
[[ $quick -eq 1 ]] || scripts/deps.sh fuzz
jobs=$(nproc)
# ccache keeps compiled objects outside the clone, so a rerun on the same
# machine rebuilds only what changed; its results are exact, never stale.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the clone, so another clone of the same tree hits too.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi

# configure_and_build DIR [TARGET] -- [CMAKE OPTIONS...]
configure_and_build() {
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" --target "$target"
}

# CI holds the project's own code to no warnings (-Wshadow -Wconversion
# included); a local run only reports them.
strict=()
[[ "${CI:-}" == "true" ]] && strict=(-DTOVIRA_WERROR=ON)

status=0
echo "== plain build"
configure_and_build build-test all "${strict[@]}"
ctest --test-dir build-test --output-on-failure -j"$jobs" || status=1

if [[ $quick -eq 0 ]]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  configure_and_build build-asan all -DTOVIRA_SANITIZE=address,undefined -DTOVIRA_BUILD_GUI=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE install || status=1

  echo "== ThreadSanitizer (transport tests)"
  configure_and_build build-tsan transport_tests -DTOVIRA_SANITIZE=thread -DTOVIRA_BUILD_GUI=OFF
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L transport || status=1

  echo "== Fuzzing (each target 20 s; a crash fails the run)"
  scripts/fuzz.sh || status=1

  echo "== Windows build, tested under Wine"
  bash scripts/build-windows.sh --test || status=1
fi
exit $status
