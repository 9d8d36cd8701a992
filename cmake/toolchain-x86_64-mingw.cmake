# Cross build for 64-bit Windows: the same sources and tests, for machines whose kernel runs no 32-bit code
# (the tests then run under wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
set(_wine_bits 64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
