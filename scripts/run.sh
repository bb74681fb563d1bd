#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DZENPLOT_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
if [ -x "$BUILD_DIR/runner/zenplot" ]; then
  exec "$BUILD_DIR/runner/zenplot" "$@"
fi
echo "zenplot: the program window is not built yet; the libraries are."
