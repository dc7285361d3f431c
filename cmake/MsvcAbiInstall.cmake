# The release folder of the MSVC-ABI build: kelvo_sdk.dll with its import
# library (kelvo_sdk.lib, for link.exe or lld-link), the stand-ins it imports
# (the real ones come with the host and the messenger) and the C++ faces'
# headers. msvcp140, vcruntime140 and ucrtbase come with the host (the
# Visual C++ runtime).
include(GNUInstallDirs)
install(TARGETS kelvo_sdk quorvin_base quorvin_framework Common KVLink
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kelvo_sdk.h
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kv_client_wrapper.h
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kvlink_sdk.h
  ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kelvo_export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_sdk)
install(FILES ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kvapi/types.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_sdk/kvapi)
install(DIRECTORY
  ${PROJECT_SOURCE_DIR}/platform/host/include/
  ${PROJECT_SOURCE_DIR}/platform/timer/include/
  ${PROJECT_SOURCE_DIR}/platform/kvlink/include/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_platform)
