# Runs COMMAND (a list) and fails unless it exits with EXPECTED_EXIT and its
# output (standard output and error) holds each text of EXPECTED_TEXT (a list).
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL EXPECTED_EXIT)
  message(FATAL_ERROR "exit ${rc}, wanted ${EXPECTED_EXIT}:\n${out}\n${err}")
endif()
foreach(text IN LISTS EXPECTED_TEXT)
  string(FIND "${out}${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output does not show \"${text}\":\n${out}\n${err}")
  endif()
endforeach()
