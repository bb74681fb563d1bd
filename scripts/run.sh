#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Its own build folder, so switching between this and the test command rebuilds nothing.
BUILD_DIR=${BUILD_DIR:-build-app}
cmake -S . -B "$BUILD_DIR" -G Ninja -DZENPLOT_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
exec "$BUILD_DIR/runner/zenplot" "$@"
