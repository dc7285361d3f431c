cmake_minimum_required(VERSION 3.25)
# Fails unless DLL (kelvo_client.dll) imports Windows system DLLs only, is
# the PE format of its architecture (FORMAT: pei-i386 or pei-x86-64), holds
# no iostreams (NM reads its symbols before stripping) and, stripped, is at
# most MAX_BYTES. Prints the imports and the stripped size.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_command.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/system_imports.cmake)

run(${OBJDUMP} -p ${DLL})
set(dump "${last_output}")
if(NOT dump MATCHES "file format ${FORMAT}\n")
  message(FATAL_ERROR "${DLL} is not ${FORMAT}:\n${dump}")
endif()
# What every Windows installation has: no C++ runtime, no framework.
kelvo_expect_system_imports(${DLL} "${dump}" kernel32 user32 shell32 advapi32 msvcrt ole32)

run(${NM} -C ${DLL})
string(REGEX MATCH "[^\n]*(std::ios_base|basic_ostream|basic_istream|basic_stringbuf)[^\n]*" stream "${last_output}")
if(NOT stream STREQUAL "")
  message(FATAL_ERROR "${DLL} holds iostreams: ${stream}")
endif()

get_filename_component(name ${DLL} NAME)
set(stripped ${WORK_DIR}/${name})
file(MAKE_DIRECTORY ${WORK_DIR})
run(${STRIP} --strip-unneeded -o ${stripped} ${DLL})
file(SIZE ${stripped} size)
math(EXPR kib "${size} / 1024")
message(STATUS "${name} (${FORMAT}) stripped: ${size} bytes (${kib} KiB), at most ${MAX_BYTES}")
if(size GREATER MAX_BYTES)
  message(FATAL_ERROR "${name} stripped is ${size} bytes, over ${MAX_BYTES}")
endif()
