#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private X display.
# Extra arguments go to ctest (e.g. -R extract). BUILD_DIR selects the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$(pwd)/build}")
export BUILD_DIR
bash tools/build.sh

. tools/xvfb.sh
. tools/wineenv.sh
trap 'wine_stop; stop_display' EXIT
start_display
wine_prefix_ready
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 "$@"
