#!/usr/bin/env bash
# Sets up, builds and starts the installer. On Linux it runs under Wine in your own display
# (a private Wine prefix in the build folder keeps your home untouched).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$(pwd)/build}")
export BUILD_DIR
bash tools/build.sh

. tools/wineenv.sh
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; starting a private Xvfb (nothing will be visible)"
  . tools/xvfb.sh
  start_display
  trap stop_display EXIT
fi
wine_prefix_ready
trap 'wine_stop; stop_display 2>/dev/null || true' EXIT
HOME="$QUELLORIN_HOME" wine "$BUILD_DIR/bin/QuellorinII-Setup.exe"
