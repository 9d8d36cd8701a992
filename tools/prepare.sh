# Sourced by the run, test and benchmark scripts, from the repository's top: the build folders (BUILD_DIR,
# default build; BUILD64_DIR, default BUILD_DIR-x64), Wine's and the display's helpers, the machine set up
# once (tools/setup.sh), and whether it runs 32-bit Windows programs (wine_detect).
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$(pwd)/build}")
BUILD64_DIR=$(realpath -m "${BUILD64_DIR:-$BUILD_DIR-x64}")
export BUILD_DIR BUILD64_DIR

. tools/wineenv.sh
. tools/xvfb.sh
bash tools/setup.sh
export QUELLORIN_SET_UP=1
wine_detect
