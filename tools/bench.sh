#!/usr/bin/env bash
# Builds and runs a benchmark under Wine. It measures the 32-bit build where this machine runs 32-bit code, the
# 64-bit build otherwise (QUELLORIN_64BIT_ONLY=1 forces the latter). BUILD_DIR / BUILD64_DIR select the folders.
#   tools/bench.sh [rounds]           the extraction: ZipExtract against minizip's own miniunz on the built-in
#                                     archive, then the install step and the install log (medians, MB/s, ratios)
#   tools/bench.sh startup [rounds]   the start-up: launch to the first frame on the screen, the installer against
#                                     an empty window of the same size and place (medians, the ratio, the
#                                     break-down of our start-up, private bytes at the first frame)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench_extract
targets=(bench_extract miniunz)
if [ "${1:-}" = startup ]; then
  shift
  bench=bench_startup
  targets=(bench_startup QuellorinII-Setup empty_window)
fi
. tools/prepare.sh
if [ "$QUELLORIN_RUNS_32" = 1 ]; then
  size=32 dir=$BUILD_DIR
else
  size=64 dir=$BUILD64_DIR
fi
echo "bench: measuring the $size-bit build in $dir"
QUELLORIN_BUILDS=$size bash tools/build.sh "${targets[@]}"

trap 'wine_stop; stop_display' EXIT
trap 'exit 130' INT TERM
start_display
wine_use "$dir" "$size"
wine_prefix_ready
HOME="$QUELLORIN_HOME" "$QUELLORIN_WINE" "$dir/bench/$bench.exe" "$@"
