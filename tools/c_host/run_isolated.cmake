# Copies HOST and DLL (kelvo_client.dll) alone into the empty folder DIR and
# runs the host from there under RUNNER with --verbose, the messenger
# MESSENGER (a Linux path, handed over as Wine's Z: path) and ARGS.
# Fails unless the folder held exactly those two files, the host said every
# step gave what it should, and the library's log reached it with the session
# key redacted. With OBJDUMP, HOST_FORMAT and MESSENGER_FORMAT, the host and
# the messenger must also be of those PE formats (a test across bitness).
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/run_command.cmake)

file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${HOST} ${DLL} DESTINATION ${DIR})
file(GLOB present RELATIVE ${DIR} ${DIR}/*)
list(LENGTH present count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the folder holds ${present}, not just the host and the library")
endif()
if(NOT EXISTS ${MESSENGER})
  message(FATAL_ERROR "no messenger at ${MESSENGER}: build it first")
endif()
if(OBJDUMP)
  foreach(pair "HOST;${HOST_FORMAT}" "MESSENGER;${MESSENGER_FORMAT}")
    list(GET pair 0 which)
    list(GET pair 1 format)
    run(${OBJDUMP} -f ${${which}})
    if(NOT last_output MATCHES "file format ${format}\n")
      message(FATAL_ERROR "${${which}} is not ${format}:\n${last_output}")
    endif()
    message(STATUS "${which}: ${format}")
  endforeach()
endif()
string(REPLACE "/" "\\" messenger_path "Z:${MESSENGER}")
get_filename_component(host_name ${HOST} NAME)
run(${RUNNER} ${DIR}/${host_name} --verbose --messenger ${messenger_path} ${ARGS})
message(STATUS "${last_output}")
foreach(text "c_host: every step gave what it should" "kelvo_client_set_session_key: session key <redacted:"
        "kelvo_client_request_key_code: refused with status 1")
  string(FIND "${last_output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output does not show \"${text}\"")
  endif()
endforeach()
