# One C++ runtime for every module: the library, the stand-ins and the
# executables share libstdc++-6.dll, libgcc_s_dw2-1.dll (x86; x64:
# libgcc_s_seh-1.dll) and libwinpthread-1.dll, copied beside the binaries so
# that Wine finds them. The compiler says where its own runtime lives,
# whatever its version. A target with the property KELVO_STATIC_RUNTIME links
# the runtime in instead (kelvo_client.dll and the hosts that ship with it).
add_link_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:KELVO_STATIC_RUNTIME>>>:-shared-libgcc>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(kelvo_libgcc_dll libgcc_s_seh-1.dll)
else()
  set(kelvo_libgcc_dll libgcc_s_dw2-1.dll)
endif()
set(KELVO_MINGW_RUNTIME_DLLS)
foreach(name libstdc++-6.dll ${kelvo_libgcc_dll} libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Without the file, the compiler echoes the bare name back.
  if(NOT IS_ABSOLUTE "${dll}" OR NOT EXISTS "${dll}")
    message(FATAL_ERROR "mingw runtime ${name} not found by ${CMAKE_CXX_COMPILER}; run scripts/setup")
  endif()
  get_filename_component(dll "${dll}" REALPATH)
  list(APPEND KELVO_MINGW_RUNTIME_DLLS "${dll}")
endforeach()
file(COPY ${KELVO_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
