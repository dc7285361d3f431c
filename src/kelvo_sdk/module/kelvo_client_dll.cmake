# kelvo_client: the standalone library any host ships (kelvo_client.dll, x86
# and x64). The messenger client's layers and the C face, its lines going to
# the host's log handler; the C++ runtime linked in, so that it imports
# Windows system DLLs only and needs nothing beside it. The target is
# kelvo_client_dll because kelvo_client is the client layer.
#
# It exports the C face and nothing else. The layers' objects mark the C++
# facade for export (kelvo_sdk exports it), so the library takes copies of
# the layer archives without their export directives, whole, and a
# definition file lists the kelvo_* functions they define.
if(NOT WIN32)
  return()
endif()

set(kelvo_client_dll_layers
  kelvo_json kelvo_cipher kelvo_channel kelvo_client kelvo_log kelvo_log_handler kelvo_c_api kelvo_c_log)
set(kelvo_client_dll_c_layers kelvo_c_api kelvo_c_log)
set(dir ${CMAKE_CURRENT_BINARY_DIR}/kelvo_client_dll)
set(archives)
set(c_archives)
foreach(layer ${kelvo_client_dll_layers})
  set(archive ${dir}/lib${layer}.a)
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.drectve $<TARGET_FILE:${layer}> ${archive}
    DEPENDS ${layer}
    COMMENT "${layer} without export directives"
    VERBATIM)
  list(APPEND archives ${archive})
  if(layer IN_LIST kelvo_client_dll_c_layers)
    list(APPEND c_archives ${archive})
  endif()
endforeach()
set(KELVO_CLIENT_DEF_FILE ${CMAKE_BINARY_DIR}/lib/kelvo_client.def)
add_custom_command(OUTPUT ${KELVO_CLIENT_DEF_FILE}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DARCHIVES=${c_archives}" -DLIBRARY=kelvo_client.dll
    -DDEF_FILE=${KELVO_CLIENT_DEF_FILE} -P ${PROJECT_SOURCE_DIR}/cmake/write_def_from_archives.cmake
  DEPENDS ${c_archives} ${PROJECT_SOURCE_DIR}/cmake/write_def_from_archives.cmake
  COMMENT "kelvo_client.def: the C exports"
  VERBATIM)
add_custom_target(kelvo_client_dll_inputs DEPENDS ${archives} ${KELVO_CLIENT_DEF_FILE})

add_library(kelvo_client_dll SHARED ${KELVO_CLIENT_DEF_FILE} client_dll_main_win.cpp quiet_terminate.cpp)
add_dependencies(kelvo_client_dll kelvo_client_dll_inputs)
set_target_properties(kelvo_client_dll PROPERTIES
  OUTPUT_NAME kelvo_client
  LINKER_LANGUAGE CXX
  LINK_DEPENDS "${archives}"
  KELVO_STATIC_RUNTIME ON)
target_link_libraries(kelvo_client_dll PRIVATE kelvo_win32 PUBLIC kelvo_headers_public)
target_link_options(kelvo_client_dll PRIVATE
  -static -static-libgcc -static-libstdc++
  -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
kelvo_version_resource(kelvo_client_dll "Kelvo messenger client, C interface")
