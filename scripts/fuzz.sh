#!/usr/bin/env bash
# Runs one fuzz harness for a bounded time:
#   ./scripts/fuzz.sh SURFACE SECONDS [LIBFUZZER-FLAG...]
# SURFACE is one of the surfaces named in tests/fuzz/CMakeLists.txt (run without arguments to
# list them). Builds with clang and libFuzzer in build-fuzz (FUZZ_BUILD_DIR to change it). The
# corpus grows in build-fuzz/tests/fuzz/corpus/SURFACE; a failing or slow input lands in
# build-fuzz/tests/fuzz/findings/SURFACE/ and the run goes on until its time is up. Turn a
# finding into a regression input by adding it to the generator
# (tests/fuzz/tools/MakeFuzzInputs.cpp) and regenerating.
# FUZZ_JOBS: build jobs (all processors); FUZZ_FORKS: inputs run side by side (1).
set -euo pipefail
cd "$(dirname "$0")/.."

SURFACES=$(sed -n 's/^zenplot_fuzz_surface(NAME \([A-Za-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt | tr '\n' ' ')
if [ $# -lt 2 ] || ! [[ " $SURFACES " == *" $1 "* ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SURFACE SECONDS [LIBFUZZER-FLAG...]   (SURFACE: $SURFACES)" >&2
  exit 2
fi
surface=$1
seconds=$2
shift 2

./scripts/install-deps.sh
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZENPLOT_FUZZ=ON -DZENPLOT_BUILD_TESTS=OFF -DZENPLOT_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --parallel "${FUZZ_JOBS:-$(nproc)}" --target "zenplot_fuzz_$surface" zenplot_fuzz_inputs

out="$BUILD_DIR/tests/fuzz"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
[ -d "$out/seeds/$surface" ] || "$out/zenplot_fuzz_inputs" seeds "$out/seeds"
mkdir -p "$out/corpus/$surface" "$out/findings/$surface"
# Fork mode: the fuzzing runs in child processes, so a crash, a leak or a slow input is written to the
# findings and the run goes on; without it the first one ends the run long before its time.
exec "$out/zenplot_fuzz_$surface" -fork="${FUZZ_FORKS:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$out/findings/$surface/" -print_final_stats=1 "$@" \
  "$out/corpus/$surface" "$out/seeds/$surface"
