cmake_minimum_required(VERSION 3.25)
# Makes the release archive from the win32 and win64 builds (scripts/release
# --no-build), checks its checksum and contents, unpacks it into an empty
# folder and, for each architecture, builds the archive's C example for the
# MSVC ABI against the archive's header and MSVC import library, puts it in a
# folder with the archive's DLL alone, and runs it there under RUNNER.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_command.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/dist ${WORK_DIR}/unpacked)
run(${SOURCE_DIR}/scripts/release --no-build --out ${WORK_DIR}/dist)
message(STATUS "${last_output}")
file(GLOB zips ${WORK_DIR}/dist/kelvo_client-*-windows.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "scripts/release made ${zips}")
endif()
get_filename_component(zip_name ${zips} NAME)
execute_process(COMMAND sha256sum -c ${zip_name}.sha256 WORKING_DIRECTORY ${WORK_DIR}/dist
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "checksum does not match: ${out}${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY ${WORK_DIR}/unpacked RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zips}")
endif()
string(REGEX REPLACE "\\.zip$" "" top ${zip_name})
set(pkg ${WORK_DIR}/unpacked/${top})
foreach(file README.md include/kelvo_sdk/kelvo_c.h example/main.c example/quick_start/quick_start.c
        tools/messenger_sim.exe tools/picker_click.exe tools/README.md
        bindings/python/kelvo/__init__.py bindings/python/example.py bindings/csharp/Kelvo.cs
        bindings/csharp/Example.cs
        x86/kelvo_client.dll x86/kelvo_client.def x86/kelvo_client.lib x86/kelvo_client.dll.a
        x64/kelvo_client.dll x64/kelvo_client.def x64/kelvo_client.lib x64/kelvo_client.dll.a)
  if(NOT EXISTS ${pkg}/${file})
    message(FATAL_ERROR "the archive lacks ${file}")
  endif()
endforeach()

# README's quoted sizes stay within 5 % of what this build packs.
file(READ ${SOURCE_DIR}/README.md readme)
foreach(arch x86 x64)
  if(NOT readme MATCHES "`kelvo_client.dll` x86 ([0-9,]+) bytes \\([0-9]+ KiB\\), x64 ([0-9,]+) bytes")
    message(FATAL_ERROR "README does not quote the stripped sizes of kelvo_client.dll")
  endif()
  if(arch STREQUAL "x86")
    set(quoted ${CMAKE_MATCH_1})
  else()
    set(quoted ${CMAKE_MATCH_2})
  endif()
  string(REPLACE "," "" quoted ${quoted})
  file(SIZE ${pkg}/${arch}/kelvo_client.dll actual)
  math(EXPR difference "${quoted} - ${actual}")
  if(difference LESS 0)
    math(EXPR difference "0 - ${difference}")
  endif()
  math(EXPR limit "${actual} / 20")
  if(difference GREATER limit)
    message(FATAL_ERROR "README quotes ${quoted} bytes for the ${arch} kelvo_client.dll; the build packs ${actual}")
  endif()
endforeach()

execute_process(COMMAND ${CLANG} -print-resource-dir OUTPUT_VARIABLE resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB example_sources ${pkg}/example/*.c)
foreach(arch x86 x64)
  if(arch STREQUAL "x86")
    set(target i686-pc-windows-msvc)
    set(machine /machine:x86 /safeseh:no)
    set(lib_dir /usr/i686-w64-mingw32/lib)
  else()
    set(target x86_64-pc-windows-msvc)
    set(machine /machine:x64)
    set(lib_dir /usr/x86_64-w64-mingw32/lib)
  endif()
  set(objects_dir ${WORK_DIR}/objects-${arch})
  set(run_dir ${WORK_DIR}/run-${arch})
  file(MAKE_DIRECTORY ${objects_dir} ${run_dir})
  set(objects)
  foreach(source ${example_sources})
    get_filename_component(base ${source} NAME_WE)
    run(${CLANG} --target=${target} -nostdinc -isystem ${resource_dir}/include -isystem ${WINE_MSVCRT_INCLUDE}
      -isystem ${WINE_WINDOWS_INCLUDE} -I${pkg}/include -std=c99 -O1 -Wno-pragma-pack -Wno-ignored-attributes
      -c ${source} -o ${objects_dir}/${base}.obj)
    list(APPEND objects ${objects_dir}/${base}.obj)
  endforeach()
  run(${LLD_LINK} /nologo /subsystem:console /entry:mainCRTStartup ${machine} /libpath:${lib_dir}
    /out:${run_dir}/c_host.exe ${objects} ${pkg}/${arch}/kelvo_client.lib
    libucrt.a libkernel32.a libuser32.a libadvapi32.a libshell32.a)
  file(COPY ${pkg}/${arch}/kelvo_client.dll DESTINATION ${run_dir})
  string(REPLACE "/" "\\" messenger "Z:${MESSENGER}")
  run(${RUNNER} ${run_dir}/c_host.exe --messenger ${messenger})
  if(NOT last_output MATCHES "c_host: every step gave what it should")
    message(FATAL_ERROR "${arch} host from the archive printed:\n${last_output}")
  endif()
  message(STATUS "${arch}: the MSVC-ABI example from the archive ran the whole flow")
endforeach()

# The developer kit from an empty folder: the simulator answers --help,
# registers its own URL scheme there, and serves README's quick start, built
# from the archive for the MSVC ABI, placed beside it with the x86 DLL.
set(kit_dir ${WORK_DIR}/kit-alone)
file(MAKE_DIRECTORY ${kit_dir})
file(GLOB kit_files ${pkg}/tools/*)
file(COPY ${kit_files} DESTINATION ${kit_dir})
run(${RUNNER} ${kit_dir}/messenger_sim.exe --help)
if(NOT last_output MATCHES "--register-url-scheme")
  message(FATAL_ERROR "messenger_sim.exe --help from the archive printed:\n${last_output}")
endif()
run(${RUNNER} ${kit_dir}/picker_click.exe --help)

set(objects_dir ${WORK_DIR}/objects-quick-start)
file(MAKE_DIRECTORY ${objects_dir})
file(GLOB quick_start_sources ${pkg}/example/quick_start/*.c)
set(objects)
foreach(source ${quick_start_sources} ${pkg}/example/entry_msvc.c)
  get_filename_component(base ${source} NAME_WE)
  run(${CLANG} --target=i686-pc-windows-msvc -nostdinc -isystem ${resource_dir}/include -isystem ${WINE_MSVCRT_INCLUDE}
    -isystem ${WINE_WINDOWS_INCLUDE} -I${pkg}/include -std=c99 -O1 -Wno-pragma-pack -Wno-ignored-attributes
    -c ${source} -o ${objects_dir}/${base}.obj)
  list(APPEND objects ${objects_dir}/${base}.obj)
endforeach()
run(${LLD_LINK} /nologo /subsystem:console /entry:mainCRTStartup /machine:x86 /safeseh:no
  /libpath:/usr/i686-w64-mingw32/lib /out:${kit_dir}/quick_start.exe ${objects} ${pkg}/x86/kelvo_client.lib
  libucrt.a libkernel32.a libuser32.a libadvapi32.a libshell32.a)
file(COPY ${pkg}/x86/kelvo_client.dll DESTINATION ${kit_dir})
execute_process(COMMAND ${RUNNER} ${kit_dir}/messenger_sim.exe --quit-running OUTPUT_QUIET ERROR_QUIET)
run(${RUNNER} ${kit_dir}/messenger_sim.exe --register-url-scheme)
# Into a file: the messenger the library starts would hold a pipe open.
execute_process(COMMAND ${RUNNER} ${kit_dir}/quick_start.exe RESULT_VARIABLE result
  OUTPUT_FILE ${WORK_DIR}/quick_start.log ERROR_FILE ${WORK_DIR}/quick_start.err TIMEOUT 90)
file(READ ${WORK_DIR}/quick_start.log quick_start_output)
execute_process(COMMAND ${RUNNER} ${kit_dir}/messenger_sim.exe --quit-running OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${RUNNER} ${kit_dir}/messenger_sim.exe --unregister-url-scheme OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT quick_start_output MATCHES "picked 3: code 0")
  message(FATAL_ERROR "the quick start from the archive, against the archive's simulator, exited ${result}:\n"
    "${quick_start_output}")
endif()
message(STATUS "the archive's kit ran from an empty folder and answered the quick start")
