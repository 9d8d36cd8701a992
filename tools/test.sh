#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private X display.
# Extra arguments go to ctest (e.g. -R extract). BUILD_DIR selects the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build}")

bash tools/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR"

. tools/xvfb.sh
. tools/wineenv.sh
trap 'wine_stop; stop_display' EXIT
start_display
wine_prefix_ready
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 "$@"
