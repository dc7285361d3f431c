# kelvo_add_test(NAME name SOURCES ... LIBS ...)
# One ctest entry per GoogleTest executable. Under Wine every test needs the
# persistent server that the wine.start fixture starts, and tests run one at a
# time: the windows and the "kelvo" scheme of one prefix are shared.
function(kelvo_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main kelvo_warnings)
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
