# Linux stand-in for the Win32 subset: one shared library, so the process has
# one window system whoever links it.
find_package(Threads REQUIRED)
add_library(kelvo_win32 SHARED
  ${CMAKE_CURRENT_SOURCE_DIR}/src/standin_state.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/message_queue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/message_api.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/window_api.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/kernel_api.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/shell_api.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/control.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/call_counter.cpp)
target_include_directories(kelvo_win32 PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include/kelvo_platform>)
target_link_libraries(kelvo_win32 PUBLIC Threads::Threads PRIVATE kelvo_warnings)
