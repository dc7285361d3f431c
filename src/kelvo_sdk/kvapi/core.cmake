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
