# Every tests/*_tests.cpp is one doctest program run through Wine (see tools/winerun);
# every tests/bench_*.cpp is a benchmark program, built but not run by ctest.
set(_native_build "${CMAKE_BINARY_DIR}")
add_library(test_support STATIC tests/support.cpp)
target_link_libraries(test_support PUBLIC quellorin_core)
target_compile_options(test_support PRIVATE ${QUELLORIN_WARNINGS})
target_compile_definitions(test_support PRIVATE "QUELLORIN_BUILD_DIR=\"${CMAKE_BINARY_DIR}\"")
add_library(doctest_main OBJECT tests/doctest_main.cpp)
target_include_directories(doctest_main PUBLIC /usr/include/doctest ${CMAKE_SOURCE_DIR})
target_link_libraries(doctest_main PUBLIC test_support)

# Paths the tests need, as Unix paths; tests/support.h turns them into Windows paths (drive Z:).
set(QUELLORIN_TEST_DEFINITIONS
  "QUELLORIN_BUILD_DIR=\"${CMAKE_BINARY_DIR}\""
  "QUELLORIN_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\""
  "QUELLORIN_INSTALLER_EXE=\"${CMAKE_BINARY_DIR}/bin/QuellorinII-Setup.exe\""
  "QUELLORIN_ARCHIVE_FILE=\"${ARCHIVE_FILE}\""
  "QUELLORIN_TOOL_FILE=\"${TOOL_FILE}\""
  "QUELLORIN_SKIN_FILE=\"${SKIN_FILE}\""
  "QUELLORIN_VANTREL2_FILE=\"$<TARGET_FILE:standin_vantrel2>\"")

file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_tests.cpp)
foreach(_src ${TEST_SOURCES})
  get_filename_component(_name ${_src} NAME_WE)
  add_executable(${_name} ${_src})
  target_link_libraries(${_name} PRIVATE doctest_main quellorin_core)
  target_compile_definitions(${_name} PRIVATE ${QUELLORIN_TEST_DEFINITIONS})
  target_compile_options(${_name} PRIVATE ${QUELLORIN_WARNINGS})
  target_link_options(${_name} PRIVATE ${QUELLORIN_LINK_FLAGS} -mconsole)
  add_dependencies(${_name} QuellorinII-Setup standin_vantrel2 standin_pellwick)
  set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  string(REGEX REPLACE "_tests$" "" _test ${_name})
  add_test(NAME ${_test} COMMAND ${_name})
  set_tests_properties(${_test} PROPERTIES ENVIRONMENT "QUELLORIN_BUILD=${CMAKE_BINARY_DIR}")
endforeach()

# Helper programs the tests start (drivers, children): tests/programs/<name>.cpp, built next to the tests.
file(GLOB TEST_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/programs/*.cpp)
foreach(_src ${TEST_PROGRAMS})
  get_filename_component(_name ${_src} NAME_WE)
  add_executable(${_name} WIN32 ${_src})
  target_link_libraries(${_name} PRIVATE test_support)
  target_compile_definitions(${_name} PRIVATE ${QUELLORIN_TEST_DEFINITIONS})
  target_compile_options(${_name} PRIVATE ${QUELLORIN_WARNINGS})
  target_link_options(${_name} PRIVATE ${QUELLORIN_LINK_FLAGS})
  set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  foreach(_t ${TEST_SOURCES})
    get_filename_component(_tn ${_t} NAME_WE)
    add_dependencies(${_tn} ${_name})
  endforeach()
endforeach()

file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bench_*.cpp)
foreach(_src ${BENCH_SOURCES})
  get_filename_component(_name ${_src} NAME_WE)
  add_executable(${_name} ${_src})
  target_link_libraries(${_name} PRIVATE test_support)
  target_compile_definitions(${_name} PRIVATE ${QUELLORIN_TEST_DEFINITIONS})
  target_compile_options(${_name} PRIVATE ${QUELLORIN_WARNINGS})
  target_link_options(${_name} PRIVATE ${QUELLORIN_LINK_FLAGS} -mconsole)
  set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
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
