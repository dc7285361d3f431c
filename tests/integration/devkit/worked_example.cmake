# Every worked example of the key helper in DOCS (a list of files), written
# as a prompt and the line printed:
#   C:\kit> messenger_sim.exe --session-key-for KEY_CODE
#   KEY
# must be what the simulator prints for that key code.
#   -DRUNNER=wine-run (empty natively) -DSIMULATOR=... -DDOCS=...
foreach(doc ${DOCS})
  file(READ ${doc} text)
  string(REGEX MATCHALL "> messenger_sim\\.exe --session-key-for [^ \n]+\n[^\n]*" examples "${text}")
  if(examples STREQUAL "")
    message(FATAL_ERROR "${doc} has no worked example of --session-key-for")
  endif()
  foreach(example ${examples})
    string(REGEX REPLACE ".*--session-key-for ([^ \n]+)\n.*" "\\1" code "${example}")
    string(REGEX REPLACE ".*\n([^\n]*)$" "\\1" documented "${example}")
    string(STRIP "${documented}" documented)
    execute_process(COMMAND ${RUNNER} ${SIMULATOR} --session-key-for ${code}
      RESULT_VARIABLE rc OUTPUT_VARIABLE printed ERROR_VARIABLE err)
    string(STRIP "${printed}" printed)
    if(NOT rc EQUAL 0 OR NOT printed STREQUAL documented)
      message(FATAL_ERROR "${doc}: for ${code} it says ${documented}; the simulator printed \"${printed}\" "
                          "(exit ${rc}) ${err}")
    endif()
    message(STATUS "${doc}: ${code} -> ${printed}, as the simulator prints it")
  endforeach()
endforeach()
