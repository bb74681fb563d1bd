#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests; then builds the tests
# again with the address and undefined-behaviour sanitizers (without the benchmarks, which
# no test runs) and runs them once more.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Include direction inside apps/desktop/src before building: it fails in a second, a build takes minutes.
python3 scripts/check-includes.py
# Each stage's length on stderr: the whole run has to stay well inside CI's time.
stage() { local start=$SECONDS; "$@"; echo "test.sh: $((SECONDS - start)) s: $*" >&2; }
BUILD_DIR=${BUILD_DIR:-build}
# Line tables only: a test run needs file and line in a backtrace, not a debugger's variables
# (the program's own build, scripts/run.sh, keeps full debug information).
cmake -S . -B "$BUILD_DIR" -G Ninja -DZENPLOT_BUILD_TESTS=ON -DZENPLOT_DEBUG_LINES_ONLY=ON
stage cmake --build "$BUILD_DIR" --parallel "$(nproc)"
stage ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"

SANITIZE_BUILD_DIR=${SANITIZE_BUILD_DIR:-build-asan}
# Shards: a sanitized test program takes most of a second to start, once per test otherwise.
cmake -S . -B "$SANITIZE_BUILD_DIR" -G Ninja -DZENPLOT_BUILD_TESTS=ON -DZENPLOT_SANITIZE=ON -DZENPLOT_BUILD_BENCH=OFF \
  -DZENPLOT_TESTS_PER_SHARD=25
stage cmake --build "$SANITIZE_BUILD_DIR" --parallel "$(nproc)"
stage ctest --test-dir "$SANITIZE_BUILD_DIR" --output-on-failure --parallel "$(nproc)"
