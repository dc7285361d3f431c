# Install rules and the package config: find_package(kelvo_sdk CONFIG) gives
# the imported target kelvo_sdk::kelvo_sdk with the public headers as
# <kelvo_sdk/kelvo_sdk.h>, <kelvo_sdk/kv_client_wrapper.h> and
# <kelvo_sdk/kvlink_sdk.h>, and the C face <kelvo_sdk/kelvo_c.h>. The platform stand-ins the library imports at
# load time are installed beside it, their headers under include/kelvo_platform.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(kelvo_install_targets kelvo_sdk kelvo_headers_public quorvin_base quorvin_framework Common KVLink kelvo_win32)
if(NOT WIN32)
  # The library finds the stand-ins it imports beside itself once installed.
  foreach(target kelvo_sdk quorvin_base quorvin_framework Common KVLink kelvo_win32)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endforeach()
endif()
install(TARGETS ${kelvo_install_targets}
  EXPORT kelvo_sdk_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(FILES
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kelvo_sdk.h
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kv_client_wrapper.h
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kvlink_sdk.h
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kelvo_export.h
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kelvo_c.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_sdk)
install(FILES ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kvapi/types.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_sdk/kvapi)

set(kelvo_platform_header_dirs
  ${PROJECT_SOURCE_DIR}/platform/host/include/
  ${PROJECT_SOURCE_DIR}/platform/timer/include/
  ${PROJECT_SOURCE_DIR}/platform/kvlink/include/)
if(NOT WIN32)
  list(APPEND kelvo_platform_header_dirs ${PROJECT_SOURCE_DIR}/platform/win32/include/)
endif()
install(DIRECTORY ${kelvo_platform_header_dirs} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_platform)

if(WIN32)
  # The one C++ runtime shared by the host, the library and the stand-ins;
  # `cmake --install --strip` strips these copies too.
  install(FILES ${KELVO_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(dll ${KELVO_MINGW_RUNTIME_DLLS})
    get_filename_component(name ${dll} NAME)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\")
endif()")
  endforeach()

  # The C face for other toolchains: kelvo_sdk.dll.a (mingw, lld-link) is
  # installed with the library; kelvo_sdk.def lists the C exports, from
  # which an MSVC import library is made.
  set(KELVO_C_DEF_FILE ${CMAKE_BINARY_DIR}/lib/kelvo_sdk.def)
  add_custom_command(OUTPUT ${KELVO_C_DEF_FILE}
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:kelvo_sdk> -DDEF_FILE=${KELVO_C_DEF_FILE}
      -P ${CMAKE_CURRENT_LIST_DIR}/write_c_def.cmake
    DEPENDS kelvo_sdk ${CMAKE_CURRENT_LIST_DIR}/write_c_def.cmake
    COMMENT "kelvo_sdk.def: the C exports"
    VERBATIM)
  add_custom_target(kelvo_sdk_def ALL DEPENDS ${KELVO_C_DEF_FILE})
  install(FILES ${KELVO_C_DEF_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

install(EXPORT kelvo_sdk_targets
  NAMESPACE kelvo_sdk::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelvo_sdk)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kelvo_sdkConfig.cmake.in
  ${CMAKE_BINARY_DIR}/kelvo_sdkConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelvo_sdk)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kelvo_sdkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kelvo_sdkConfig.cmake ${CMAKE_BINARY_DIR}/kelvo_sdkConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelvo_sdk)

# The bindings for C# and Python, each with its ten-line example.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION bindings PATTERN __pycache__ EXCLUDE)
