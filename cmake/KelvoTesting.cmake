# kelvo_add_test(NAME name SOURCES ... LIBS ...)
# One ctest entry per GoogleTest executable. Under Wine every test needs the
# persistent server that the wine.start fixture starts, and tests run one at a
# time: the windows and the "kelvo" scheme of one prefix are shared.
#
# Every test shares one precompiled header (GoogleTest and the standard
# headers the suites use): parsing gtest.h dominates a test file's compile.
if(KELVO_BUILD_TESTS)
  # An executable like the tests, so that the header is compiled with their
  # code-generation flags (-fPIE, not a library's -fPIC).
  file(WRITE ${CMAKE_BINARY_DIR}/kelvo_test_pch.cpp "// The precompiled header's own translation unit.\n")
  add_executable(kelvo_test_pch ${CMAKE_BINARY_DIR}/kelvo_test_pch.cpp)
  target_link_libraries(kelvo_test_pch PRIVATE GTest::gtest GTest::gtest_main kelvo_warnings)
  target_precompile_headers(kelvo_test_pch PRIVATE
    <gtest/gtest.h> <string> <vector> <map> <memory> <functional> <cstdint>)
endif()

function(kelvo_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main kelvo_warnings)
  target_precompile_headers(${T_NAME} REUSE_FROM kelvo_test_pch)
  # C sources of a suite (the C face's) compile without it.
  foreach(source ${T_SOURCES})
    if(source MATCHES "\\.c$")
      set_source_files_properties(${source} TARGET_DIRECTORY ${T_NAME} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(WIN32)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
  endif()
endfunction()

if(WIN32 AND KELVO_BUILD_TESTS)
  add_test(NAME wine.start COMMAND ${KELVO_WINE_RUN} --start-server)
  add_test(NAME wine.stop COMMAND ${KELVO_WINE_RUN} --stop-server)
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
endif()
