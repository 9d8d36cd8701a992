#!/usr/bin/env bash
# Sets up the machine (tools/setup.sh), configures and builds the same sources twice:
#   BUILD_DIR    (default build)        for 32-bit Windows: the product, build/bin/QuellorinII-Setup.exe
#   BUILD64_DIR  (default BUILD_DIR-x64) for 64-bit Windows: the suite that runs where no 32-bit code runs
# Arguments name targets to build in both (default: all). QUELLORIN_BUILDS=32 or 64 builds only that one.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build}")
BUILD64_DIR=$(realpath -m "${BUILD64_DIR:-$BUILD_DIR-x64}")
builds=${QUELLORIN_BUILDS:-32 64}

[ "${QUELLORIN_SET_UP:-0}" = 1 ] || bash tools/setup.sh

build_one() {  # folder, toolchain, extra configure options...
  local dir=$1 toolchain=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$toolchain" -DCMAKE_BUILD_TYPE=Release \
        "$@" >/dev/null
  if [ "${#targets[@]}" -gt 0 ]; then
    cmake --build "$dir" --target "${targets[@]}"
  else
    cmake --build "$dir"
  fi
}

targets=("$@")
case " $builds " in *" 32 "*) build_one "$BUILD_DIR" toolchain-i686-mingw.cmake ;; esac
case " $builds " in
  *" 64 "*) build_one "$BUILD64_DIR" toolchain-x86_64-mingw.cmake -DQUELLORIN_PRODUCT_BUILD="$BUILD_DIR" ;;
esac
