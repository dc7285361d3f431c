# Tests of the win32 build run under Wine, headless, in a prefix kept inside
# the build tree. The build makes the prefix once (stamp file); ctest starts a
# persistent wineserver before the tests and stops it after them.
find_program(KELVO_WINE wine REQUIRED)
find_program(KELVO_WINESERVER wineserver REQUIRED)
set(KELVO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KELVO_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
set(KELVO_WINE_STAMP ${KELVO_WINE_PREFIX}/.kelvo-prefix-ready)

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${KELVO_WINE_RUN}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
  @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVO_WINE_RUN})

add_custom_command(
  OUTPUT ${KELVO_WINE_STAMP}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-prefix.sh ${KELVO_WINE_PREFIX}
  COMMENT "Preparing the headless Wine prefix"
  VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${KELVO_WINE_STAMP})

# A second prefix for windows people can see (the picker, under Xvfb or on
# a real display): the X11 driver and a Wine desktop, run by wine-run-x11.
# Made from the headless prefix; nothing else uses it.
set(KELVO_WINE_X11_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-x11)
set(KELVO_WINE_RUN_X11 ${CMAKE_BINARY_DIR}/wine-run-x11)
set(KELVO_WINE_X11_STAMP ${KELVO_WINE_X11_PREFIX}/.kelvo-prefix-ready)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run-x11.in ${KELVO_WINE_RUN_X11}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
  @ONLY)
add_custom_command(
  OUTPUT ${KELVO_WINE_X11_STAMP}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-prefix-x11.sh ${KELVO_WINE_PREFIX} ${KELVO_WINE_X11_PREFIX}
  DEPENDS ${KELVO_WINE_STAMP}
  COMMENT "Preparing the Wine prefix for visible windows"
  VERBATIM)
add_custom_target(wine_prefix_x11 ALL DEPENDS ${KELVO_WINE_X11_STAMP})
