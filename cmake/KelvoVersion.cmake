# kelvo_version_resource(target description)
# A Windows VERSIONINFO resource for a DLL, from the one project version
# (project(VERSION ...)): file and product version, product name, file
# description and original file name.
function(kelvo_version_resource target description)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(KELVO_RC_DESCRIPTION "${description}")
  set(KELVO_RC_FILE_NAME "${output_name}.dll")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(KELVO_MSVC_ABI)
    # The resource compiler's preprocessor needs winver.h, which the MSVC-ABI
    # build takes from Wine's headers like every other Windows header.
    target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${KELVO_WINE_WINDOWS_INCLUDE}>)
  endif()
endfunction()

# The C header's version is the project's major and minor: they move together.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/kelvo_sdk/kelvo_c.h kelvo_c_version_lines
  REGEX "^#define KELVO_C_API_VERSION_(MAJOR|MINOR) ")
foreach(line ${kelvo_c_version_lines})
  string(REGEX MATCH "VERSION_(MAJOR|MINOR) +([0-9]+)" _ "${line}")
  if(NOT CMAKE_MATCH_2 EQUAL PROJECT_VERSION_${CMAKE_MATCH_1})
    message(FATAL_ERROR "kelvo_c.h says KELVO_C_API_VERSION_${CMAKE_MATCH_1} ${CMAKE_MATCH_2}, "
      "project(VERSION) says ${PROJECT_VERSION}")
  endif()
endforeach()
