#!/usr/bin/env bash
# Builds the driver's fuzz targets (clang 16, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one, as many at a
# time as there are cores, starting from its committed seed corpus.
#
#   scripts/fuzz.sh                        every target for 20 s (the CI step)
#   scripts/fuzz.sh --long SECONDS [T...]  every target (or the named ones) for SECONDS
#   scripts/fuzz.sh --seeds                rewrite the seed corpus, then run as above
#
# Targets: frame, handshake, print_sequence, sim, png. Inputs that add
# coverage collect in build-fuzz/corpus/<target>/ (not committed). A crash
# ends that target's run with its input in build-fuzz/artifacts/<target>/;
# the other targets still run, and the script exits 1.
# Replay one input with: build-fuzz/fuzz_<target> FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
seeds=0
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --long) seconds=${2:?--long needs SECONDS}; shift 2 ;;
    --seeds) seeds=1; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(frame handshake print_sequence sim png)

fuzz_dir=labelprinter/fuzz
build=build-fuzz
[[ $seeds -eq 1 ]] && python3 "$fuzz_dir/make_seeds.py"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# libspng from its Debian source, so that the PNG target sees inside the
# decoder; without it the target still runs against the system library.
spng=()
if tarball=$(scripts/debian-source.sh libspng); then
  spng_dir="$build/libspng-src"
  if [[ ! -f "$spng_dir/spng/spng.c" ]]; then
    mkdir -p "$spng_dir"
    tar -xzf "$tarball" -C "$spng_dir" --strip-components=1
  fi
  spng=(-DLABELPRINTER_FUZZ_SPNG_DIR="$PWD/$spng_dir")
else
  echo "fuzz.sh: libspng sources unavailable; the PNG target uses the uninstrumented system library" >&2
fi
# -O1 with line tables: what libFuzzer and the sanitizers need, in less
# compile time than a full optimised build with debug information.
cmake -S "$fuzz_dir" -B "$build" -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" "${spng[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz_one TARGET: one target's run, its verdict on standard output.
fuzz_one() {
  local target=$1 work artifacts log options runs rate
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$work" "$artifacts"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/"
           # A small input must not take long or hold much memory: a slow
           # input or a big allocation counts as a crash.
           -timeout=25 -malloc_limit_mb=1024 -rss_limit_mb=2048)
  [[ -f "$fuzz_dir/$target.dict" ]] && options+=(-dict="$fuzz_dir/$target.dict")
  # New inputs go to the first folder; the committed seeds stay as they are.
  if "$build/fuzz_$target" "${options[@]}" "$work" "$fuzz_dir/corpus/$target" >"$log" 2>&1; then
    runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
    rate=$(awk '/stat::average_exec_per_sec/ { print $2 }' "$log")
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s (${rate:-?}/s), no crash"
  else
    echo "fuzz $target: FAILED; input saved in $artifacts/, log in $log"
    grep -E '^(==[0-9]+== ?ERROR|SUMMARY|.*property failed|.*runtime error)' "$log" | head -5 || true
    grep -E '^    #[0-9]+ .* /' "$log" | grep -v -e 'libFuzzer' -e '/usr/' | head -8 || true
    return 1
  fi
}

# Targets run side by side, one per core: each keeps its full time and a
# core of its own, and the stage takes a fraction of the wall time.
status=0
parallel=$(nproc)
verdicts="$build/verdicts"
rm -rf "$verdicts" && mkdir -p "$verdicts"
for target in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $parallel ]]; do wait -n || true; done
  ( if fuzz_one "$target" >"$verdicts/$target"; then :; else echo failed >"$verdicts/$target.failed"; fi ) &
done
wait
for target in "${targets[@]}"; do
  cat "$verdicts/$target"
  [[ ! -f "$verdicts/$target.failed" ]] || status=1
done
exit $status
