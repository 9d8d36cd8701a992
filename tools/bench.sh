#!/usr/bin/env bash
# Builds and runs the extraction benchmark under Wine: ZipExtract against minizip's own miniunz on the
# built-in archive, several rounds, printing median times, MB/s and the ratio ours / miniunz. It measures
# the 32-bit build where this machine runs 32-bit code, the 64-bit build otherwise (QUELLORIN_64BIT_ONLY=1).
#   tools/bench.sh [rounds]        BUILD_DIR / BUILD64_DIR select the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prepare.sh
if [ "$QUELLORIN_RUNS_32" = 1 ]; then
  size=32 dir=$BUILD_DIR
else
  size=64 dir=$BUILD64_DIR
fi
echo "bench: measuring the $size-bit build in $dir"
QUELLORIN_BUILDS=$size bash tools/build.sh bench_extract miniunz

trap 'wine_stop; stop_display' EXIT
trap 'exit 130' INT TERM
start_display
wine_use "$dir" "$size"
wine_prefix_ready
HOME="$QUELLORIN_HOME" "$QUELLORIN_WINE" "$dir/bench/bench_extract.exe" "$@"
