add_library(kvapi_channel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/client_ipc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/envelope.cpp)
target_link_libraries(kvapi_channel
  PUBLIC kvapi_core kelvo_win32 kelvo_headers
  PRIVATE kelvo_warnings)
