# Runs the quick start as an integrator would: the simulator registers its
# URL scheme, the quick start launches it through the library and picks,
# then the simulator is told to quit and unregisters. WINE_RUN, SIMULATOR
# and PROGRAM are given.
execute_process(COMMAND ${WINE_RUN} ${SIMULATOR} --quit-running OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${WINE_RUN} ${SIMULATOR} --register-url-scheme RESULT_VARIABLE registered
  OUTPUT_QUIET ERROR_VARIABLE register_error)
if(NOT registered EQUAL 0)
  message(FATAL_ERROR "registering the kelvo scheme failed (${registered}): ${register_error}")
endif()
# Into a file, not a pipe: the messenger the library starts would inherit
# the pipe and hold it open for as long as it runs.
get_filename_component(name ${PROGRAM} NAME_WE)
set(log ${CMAKE_CURRENT_BINARY_DIR}/${name}.log)
execute_process(COMMAND ${WINE_RUN} ${PROGRAM} RESULT_VARIABLE rc OUTPUT_FILE ${log} ERROR_FILE ${log}.err
  TIMEOUT 90)
file(READ ${log} out)
file(READ ${log}.err err)
execute_process(COMMAND ${WINE_RUN} ${SIMULATOR} --quit-running OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${WINE_RUN} ${SIMULATOR} --unregister-url-scheme OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the quick start exited ${rc}:\n${out}\n${err}")
endif()
foreach(text "picked 3: code 0" "  ou-alice")
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the quick start's output lacks \"${text}\":\n${out}")
  endif()
endforeach()
message(STATUS "${out}")
