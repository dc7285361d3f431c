file(REMOVE_RECURSE ${WORK_DIR})
set(pkg ${WORK_DIR}/kelvo_sdk)

include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_command.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${pkg} --strip)

# What a host of any toolchain needs is there.
set(expected
  bin/kelvo_sdk.dll lib/kelvo_sdk.dll.a lib/kelvo_sdk.def
  include/kelvo_sdk/kelvo_c.h include/kelvo_sdk/kelvo_sdk.h include/kelvo_sdk/kv_client_wrapper.h
  include/kelvo_sdk/kvlink_sdk.h include/kelvo_sdk/kelvo_export.h include/kelvo_sdk/kvapi/types.h
  bin/libstdc++-6.dll bin/libgcc_s_dw2-1.dll bin/libwinpthread-1.dll)
foreach(file ${expected})
  if(NOT EXISTS ${pkg}/${file})
    message(FATAL_ERROR "the package lacks ${file}")
  endif()
endforeach()

# Stripped: no debugging sections in any DLL.
file(GLOB dlls ${pkg}/bin/*.dll)
foreach(dll ${dlls})
  run(${OBJDUMP} -h ${dll})
  if(last_output MATCHES "\\.debug_")
    message(FATAL_ERROR "${dll} is not stripped")
  endif()
endforeach()

# The .def lists exactly the C face.
file(READ ${pkg}/lib/kelvo_sdk.def def)
if(NOT def MATCHES "^LIBRARY kelvo_sdk.dll\nEXPORTS\n" OR NOT def MATCHES "  kelvo_client_open\n"
   OR def MATCHES "[?@]")
  message(FATAL_ERROR "unexpected kelvo_sdk.def:\n${def}")
endif()

# An MSVC import library made from the .def links the MSVC-ABI host, which
# then runs the whole flow from the package folder.
run(${DLLTOOL} -m i386 -d ${pkg}/lib/kelvo_sdk.def -l ${WORK_DIR}/kelvo_sdk.lib)
run(${LINK_COMMAND} /out:${pkg}/bin/c_host_msvc.exe ${OBJECTS} ${WORK_DIR}/kelvo_sdk.lib)
file(COPY ${SIMULATOR} DESTINATION ${pkg}/bin)
run(${RUNNER} ${pkg}/bin/c_host_msvc.exe)
if(NOT last_output MATCHES "c_host: every step gave what it should")
  message(FATAL_ERROR "c_host_msvc printed:\n${last_output}")
endif()
file(REMOVE ${pkg}/bin/c_host_msvc.exe ${pkg}/bin/messenger_sim.exe)

# The folder's size, as shipped.
file(GLOB_RECURSE files ${pkg}/*)
set(total 0)
foreach(file ${files})
  file(SIZE ${file} size)
  math(EXPR total "${total} + ${size}")
endforeach()
list(LENGTH files count)
math(EXPR kib "${total} / 1024")
message(STATUS "release package: ${count} files, ${total} bytes (${kib} KiB)")
