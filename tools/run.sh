#!/usr/bin/env bash
# Sets up, builds and starts the installer: the 32-bit product where this machine runs 32-bit code, the
# 64-bit build of the same sources otherwise (QUELLORIN_64BIT_ONLY=1 forces it). On Linux it runs under
# Wine in your own display (a private Wine prefix in the build folder keeps your home untouched).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prepare.sh
if [ "$QUELLORIN_RUNS_32" = 1 ]; then
  echo "run: starting the 32-bit installer, $BUILD_DIR/bin/QuellorinII-Setup.exe"
  QUELLORIN_BUILDS=32 bash tools/build.sh QuellorinII-Setup
  wine_use "$BUILD_DIR" 32
else
  echo "run: no 32-bit Windows programs here ($QUELLORIN_NO32_CAUSE): starting the 64-bit build," \
       "$BUILD64_DIR/bin/QuellorinII-Setup.exe"
  bash tools/build.sh QuellorinII-Setup
  wine_use "$BUILD64_DIR" 64
fi

trap 'wine_stop; stop_display' EXIT
trap 'exit 130' INT TERM
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; starting a private Xvfb (nothing will be visible)"
  start_display
fi
wine_prefix_ready
HOME="$QUELLORIN_HOME" "$QUELLORIN_WINE" "$QUELLORIN_BUILD/bin/QuellorinII-Setup.exe"
