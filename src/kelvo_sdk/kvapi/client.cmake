# kvapi_client: the messenger client (ClientImpl, Client) and its exported
# facade KVClinetWrapper.
if(WIN32)
  set(kvapi_client_clock ${CMAKE_CURRENT_LIST_DIR}/unix_time_win.cpp)
else()
  set(kvapi_client_clock ${CMAKE_CURRENT_LIST_DIR}/unix_time_posix.cpp)
endif()
add_library(kvapi_client STATIC
  ${CMAKE_CURRENT_LIST_DIR}/unix_time.cpp
  ${kvapi_client_clock}
  ${CMAKE_CURRENT_LIST_DIR}/request_content.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reply_parsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_impl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kv_client_wrapper.cpp)
target_link_libraries(kvapi_client
  PUBLIC kvapi_channel kvapi_core kelvo_headers
  PRIVATE kelvo_warnings)
set_target_properties(kvapi_client PROPERTIES POSITION_INDEPENDENT_CODE ON)
