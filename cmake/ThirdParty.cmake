# RapidJSON is header-only. The cross compiler must not see the build
# machine's /usr/include, so the headers are copied into the build tree.
set(KELVO_RAPIDJSON_SOURCE /usr/include/rapidjson)
if(NOT EXISTS ${KELVO_RAPIDJSON_SOURCE}/rapidjson.h)
  message(FATAL_ERROR "RapidJSON not found in /usr/include; run scripts/setup")
endif()
set(KELVO_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(COPY ${KELVO_RAPIDJSON_SOURCE} DESTINATION ${KELVO_THIRD_PARTY_INCLUDE})
add_library(kelvo_rapidjson INTERFACE)
target_include_directories(kelvo_rapidjson SYSTEM INTERFACE ${KELVO_THIRD_PARTY_INCLUDE})
# Deep documents must fail cleanly instead of exhausting the stack: the
# library parses iteratively (kParseIterativeFlag keeps the default grammar).

if(KELVO_BUILD_TESTS)
  if(WIN32)
    # GoogleTest for mingw is built from the Debian source package.
    # Win32 threads in the MSVC ABI; the mingw build has posix threads.
    if(KELVO_MSVC_ABI)
      set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    else()
      set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(KELVO_MSVC_ABI)
      # Structured exceptions stay off: a crash ends the test process, as on mingw.
      target_compile_definitions(gtest PUBLIC GTEST_HAS_SEH=0)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
