# Every tests/*_tests.cpp is one doctest program run through Wine (see tools/winerun);
# every tests/programs/*.cpp is a GUI program that tests start (drivers, children);
# every tests/bench_*.cpp is a benchmark program, built into build/bench but not run by ctest.

# Paths the tests need, as Unix paths; tests/support.h turns them into Windows paths (drive Z:).
set(QUELLORIN_TEST_DEFINITIONS
  "QUELLORIN_BUILD_DIR=\"${CMAKE_BINARY_DIR}\""
  "QUELLORIN_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\""
  "QUELLORIN_INSTALLER_EXE=\"${CMAKE_BINARY_DIR}/bin/QuellorinII-Setup.exe\""
  "QUELLORIN_ARCHIVE_FILE=\"${ARCHIVE_FILE}\""
  "QUELLORIN_TOOL_FILE=\"${TOOL_FILE}\""
  "QUELLORIN_SKIN_FILE=\"${SKIN_FILE}\""
  "QUELLORIN_VANTREL2_FILE=\"$<TARGET_FILE:standin_vantrel2>\""
  "QUELLORIN_MAKER_PAGE_ADDRESS=\"${QUELLORIN_MAKER_PAGE_ADDRESS}\"")

add_library(test_support STATIC tests/support.cpp tests/zip_layout.cpp tests/installer_driver.cpp
            tests/shell_link.cpp tests/start_record.cpp)
target_link_libraries(test_support PUBLIC quellorin_core)
target_include_directories(test_support PUBLIC /usr/include/doctest ${CMAKE_SOURCE_DIR})
target_compile_options(test_support PRIVATE ${QUELLORIN_WARNINGS})
target_compile_definitions(test_support PRIVATE ${QUELLORIN_TEST_DEFINITIONS})
add_library(doctest_main OBJECT tests/doctest_main.cpp)
target_link_libraries(doctest_main PUBLIC test_support)

# One program of the test tree: name, source, output folder, then extra link options.
function(quellorin_test_program name source folder)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE test_support)
  target_compile_definitions(${name} PRIVATE ${QUELLORIN_TEST_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${QUELLORIN_WARNINGS})
  target_link_options(${name} PRIVATE ${QUELLORIN_LINK_FLAGS} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${folder})
endfunction()

file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_tests.cpp)
file(GLOB TEST_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/programs/*.cpp)
set(_helper_programs)
foreach(_src ${TEST_PROGRAMS})
  get_filename_component(_name ${_src} NAME_WE)
  quellorin_test_program(${_name} ${_src} tests -mwindows)
  list(APPEND _helper_programs ${_name})
endforeach()

foreach(_src ${TEST_SOURCES})
  get_filename_component(_name ${_src} NAME_WE)
  quellorin_test_program(${_name} ${_src} tests -mconsole)
  target_link_libraries(${_name} PRIVATE doctest_main)
  add_dependencies(${_name} QuellorinII-Setup standin_vantrel2 standin_pellwick ${_helper_programs})
  string(REGEX REPLACE "_tests$" "" _test ${_name})
  add_test(NAME ${_test} COMMAND ${_name})
  set_tests_properties(${_test} PROPERTIES ENVIRONMENT "QUELLORIN_BUILD=${CMAKE_BINARY_DIR}")
endforeach()

# The replacement of read-only files once more as an unprivileged user: root overwrites them anyway, so in a
# suite run as root only this entry sees whether the extraction clears the attributes first. The same goes for a
# target without write access, whose case is skipped in the run as root.
math(EXPR _bits "${CMAKE_SIZEOF_VOID_P} * 8")
add_test(NAME extract_unprivileged
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/run_unprivileged.sh ${_bits} ${CMAKE_BINARY_DIR}
                 $<TARGET_FILE:extract_tests>
                 "-tc=files already present are replaced*,a target without write access*" --no-skip)
set_tests_properties(extract_unprivileged PROPERTIES ENVIRONMENT "QUELLORIN_BUILD=${CMAKE_BINARY_DIR}"
                     SKIP_RETURN_CODE 77)

file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bench_*.cpp)
foreach(_src ${BENCH_SOURCES})
  get_filename_component(_name ${_src} NAME_WE)
  quellorin_test_program(${_name} ${_src} bench -mconsole)
endforeach()

# minizip's own extractor, built from the same Debian source, as the yardstick of bench_extract.
add_executable(miniunz ${QUELLORIN_MINIZIP_DIR}/miniunz.c)
target_link_libraries(miniunz PRIVATE minizip)
target_compile_options(miniunz PRIVATE -w)
target_link_options(miniunz PRIVATE ${QUELLORIN_LINK_FLAGS} -mconsole)
set_target_properties(miniunz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
if(TARGET bench_extract)
  add_dependencies(bench_extract miniunz)
  target_compile_definitions(bench_extract PRIVATE "QUELLORIN_MINIUNZ_EXE=\"$<TARGET_FILE:miniunz>\"")
endif()

# The static check of the installer file: PE header, subsystem, imports and the carried blocks. It runs on the
# build machine (no Wine), so the 32-bit product is checked even where no 32-bit program can run.
add_test(NAME installer_file
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_exe.py ${CMAKE_BINARY_DIR}/installer.manifest)
if(NOT QUELLORIN_PRODUCT_BUILD STREQUAL "")
  add_test(NAME product_file
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_exe.py
                   ${QUELLORIN_PRODUCT_BUILD}/installer.manifest --machine i386)
endif()
