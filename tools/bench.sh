#!/usr/bin/env bash
# Builds and runs the extraction benchmark under Wine: ZipExtract against minizip's own miniunz on the
# built-in archive, several rounds, printing median times, MB/s and the ratio ours / miniunz.
#   tools/bench.sh [rounds]        BUILD_DIR selects the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$(pwd)/build}")
export BUILD_DIR
bash tools/build.sh bench_extract miniunz

. tools/xvfb.sh
. tools/wineenv.sh
trap 'wine_stop; stop_display' EXIT
start_display
wine_prefix_ready
HOME="$QUELLORIN_HOME" wine "$BUILD_DIR/bench/bench_extract.exe" "$@"
