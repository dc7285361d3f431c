# Runs exit_with_pending_link.exe (PROGRAM) under RUNNER and fails if its
# pending link callback was called while the process ended.
set(marker ${WORK_DIR}/exit_callback_called)
file(REMOVE ${marker})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPLACE "/" "\\\\" windows_marker "Z:${marker}")
execute_process(COMMAND ${RUNNER} ${PROGRAM} ${windows_marker} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit_with_pending_link.exe exited ${result}")
endif()
if(EXISTS ${marker})
  message(FATAL_ERROR "the library called the host back while the process was ending")
endif()
