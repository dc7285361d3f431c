# One C++ runtime for every module: the library, the stand-ins and the
# executables share libstdc++-6.dll, libgcc_s_dw2-1.dll and libwinpthread-1.dll,
# copied beside the binaries so that Wine finds them.
add_link_options(-shared-libgcc)
set(KELVO_MINGW_RUNTIME_DLLS
  /usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++-6.dll
  /usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc_s_dw2-1.dll
  /usr/i686-w64-mingw32/lib/libwinpthread-1.dll)
foreach(dll ${KELVO_MINGW_RUNTIME_DLLS})
  if(NOT EXISTS ${dll})
    message(FATAL_ERROR "mingw runtime ${dll} not found; run scripts/setup")
  endif()
endforeach()
file(COPY ${KELVO_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
