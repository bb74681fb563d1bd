#!/usr/bin/env bash
# Builds the whole tree, tests included, with clang in build-clang (CLANG_BUILD_DIR to change
# it), to keep it compiling with both compilers. Runs no test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${CLANG_BUILD_DIR:-build-clang}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZENPLOT_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" --parallel "${CLANG_JOBS:-$(nproc)}"
