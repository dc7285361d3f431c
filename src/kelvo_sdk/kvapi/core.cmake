# kvapi_core: JSON value model, payload cipher (AES-256-CBC), base64.
add_library(kvapi_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/json_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aes256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aes256_portable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aes256_ni.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payload_cipher.cpp)
target_link_libraries(kvapi_core
  PUBLIC kelvo_headers kelvo_rapidjson
  PRIVATE kelvo_warnings)
# Linked whole into the shared library.
set_target_properties(kvapi_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The AES tables are computed at compile time; clang's default constexpr
# step limit is too low for the S-box inversion.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/aes256_portable.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:Clang>:-fconstexpr-steps=100000000>")
