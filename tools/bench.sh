#!/usr/bin/env bash
# Builds and runs the extraction benchmark under Wine: ZipExtract against minizip's own miniunz on the
# built-in archive, several rounds, printing median times, MB/s and the ratio ours / miniunz.
#   tools/bench.sh [rounds]        BUILD_DIR selects the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build}")

bash tools/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target bench_extract miniunz

. tools/xvfb.sh
. tools/wineenv.sh
trap 'wine_stop; stop_display' EXIT
start_display
wine_prefix_ready
HOME="$QUELLORIN_HOME" wine "$BUILD_DIR/bench/bench_extract.exe" "$@"
