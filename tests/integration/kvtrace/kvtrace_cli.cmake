# The executables end to end: host_demo records what the simulated messenger
# sees, kvtrace prints every exchange of that recording decrypted, and
# "kvtrace encrypt | kvtrace decrypt" gives the input back.
# Inputs: RUNNER (Wine's runner, or empty), HOST_DEMO, KVTRACE, WORK_DIR.

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")


function(count_matches text pattern out)
  string(REGEX MATCHALL "${pattern}" found "${text}")
  list(LENGTH found n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# 1. A recording of the demo's run.
set(record "${WORK_DIR}/demo.jsonl")
execute_process(COMMAND ${RUNNER} "${HOST_DEMO}" --record "${record}"
  RESULT_VARIABLE demo_rc OUTPUT_VARIABLE demo_out ERROR_VARIABLE demo_err)
if(NOT demo_rc EQUAL 0)
  message(FATAL_ERROR "host_demo failed (${demo_rc}):\n${demo_out}\n${demo_err}")
endif()
if(NOT (EXISTS "${record}"))
  message(FATAL_ERROR "no recording at ${record}")
endif()

# 2. The trace, with the keys of the simulator's stand-in service.
execute_process(COMMAND ${RUNNER} "${KVTRACE}" --sim-keys "${record}"
  RESULT_VARIABLE trace_rc OUTPUT_VARIABLE trace ERROR_VARIABLE trace_err)
if(NOT trace_rc EQUAL 0)
  message(FATAL_ERROR "kvtrace failed (${trace_rc}):\n${trace}\n${trace_err}")
endif()
set(position 0)
foreach(exchange "#1 GET_KEYCODE" "#2 SELECT_CONTACTS" "#3 SELECT_PRIVILEDGED_CONTACTS" "#4 SELECT_USER_DIAL_TICKET")
  string(FIND "${trace}" "${exchange}" at)
  if(NOT (at GREATER_EQUAL position))
  message(FATAL_ERROR "exchange \"${exchange}\" missing or out of order:\n${trace}")
endif()
  set(position ${at})
endforeach()
count_matches("${trace}" "content, decrypted with key" decrypted)
count_matches("${trace}" "content, plain:" plain)
count_matches("${trace}" "<- answer " answers)
if(NOT (decrypted EQUAL 6))
  message(FATAL_ERROR "expected 6 decrypted contents, got ${decrypted}:\n${trace}")
endif()
if(NOT (plain EQUAL 2))
  message(FATAL_ERROR "expected the key-code request and answer in plain, got ${plain}:\n${trace}")
endif()
if(NOT (answers EQUAL 4))
  message(FATAL_ERROR "expected 4 answers, got ${answers}:\n${trace}")
endif()
string(FIND "${trace}" "\"id\": \"c-1002\"" contact_at)
if(NOT (contact_at GREATER -1))
  message(FATAL_ERROR "the contacts answer is not shown decrypted:\n${trace}")
endif()
string(FIND "${trace}" "tk-sim-0001" ticket_at)
if(NOT (ticket_at EQUAL -1))
  message(FATAL_ERROR "a ticket appears in the clear:\n${trace}")
endif()

# 3. Known answer and round trip of the payload cipher.
set(hello "${WORK_DIR}/hello.txt")
file(WRITE "${hello}" "{\"hello\":\"world\"}")
execute_process(COMMAND ${RUNNER} "${KVTRACE}" encrypt --key abcde INPUT_FILE "${hello}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE encrypted)
string(STRIP "${encrypted}" encrypted)
if(NOT (rc EQUAL 0))
  message(FATAL_ERROR "kvtrace encrypt failed (${rc})")
endif()
if(NOT (encrypted STREQUAL "iMQ4NJKZdrfZVJnVLkZa4i9i36Jm5X9gN0oKgjQufwMJ78xWTbXn4k5fsJnneoJRbMtwZ0qFLPxTSPN+mFpt5Q=="))
  message(FATAL_ERROR "unexpected ciphertext ${encrypted}")
endif()

set(plain_file "${WORK_DIR}/plain.txt")
set(plaintext "{\"contacts\":[{\"id\":\"c-1001\"},{\"id\":\"c-1002\"}],\n \"note\":\"more than one block, two lines\"}\n")
file(WRITE "${plain_file}" "${plaintext}")
execute_process(
  COMMAND ${RUNNER} "${KVTRACE}" encrypt --key "session key 7"
  COMMAND ${RUNNER} "${KVTRACE}" decrypt --key "session key 7"
  INPUT_FILE "${plain_file}"
  RESULTS_VARIABLE rcs OUTPUT_VARIABLE round_trip)
if(NOT (rcs STREQUAL "0;0"))
  message(FATAL_ERROR "encrypt | decrypt failed (${rcs})")
endif()
if(NOT (round_trip STREQUAL plaintext))
  message(FATAL_ERROR "round trip changed the text:\n[${round_trip}]")
endif()
message(STATUS "kvtrace: ${decrypted} contents decrypted, round trip intact")
