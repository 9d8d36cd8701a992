#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private X display: the 32-bit build's suite under
# 32-bit Wine where this machine runs 32-bit code, and the 64-bit build's suite under wine64 everywhere.
# QUELLORIN_64BIT_ONLY=1 takes the 64-bit-only road on any machine. Extra arguments go to ctest
# (e.g. -R extract). BUILD_DIR and BUILD64_DIR select the build folders (see tools/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prepare.sh
if [ "$QUELLORIN_RUNS_32" = 1 ]; then
  echo "test: this machine runs 32-bit Windows programs: testing the 32-bit and the 64-bit build"
else
  echo "test: no 32-bit Windows programs here ($QUELLORIN_NO32_CAUSE): testing the 64-bit build only;" \
       "the 32-bit product is built and checked statically"
fi
bash tools/build.sh

trap 'wine_stop; stop_display' EXIT
trap 'exit 130' INT TERM
start_display
status=0
run_suite() {  # folder, 32|64
  echo "test: the $2-bit suite in $1"
  wine_use "$1" "$2"
  wine_prefix_ready || exit 1
  (cd "$1" && ctest --output-on-failure --timeout 600 "${ctest_args[@]}") || status=1
  wine_stop
}
ctest_args=("$@")
[ "$QUELLORIN_RUNS_32" = 1 ] && run_suite "$BUILD_DIR" 32
run_suite "$BUILD64_DIR" 64
exit "$status"
