# The developer kit's tools run from a folder holding nothing else, under
# Wine: each answers its help, refuses bad arguments, prints a key, and the
# simulator registers the "kelvo" scheme for itself, is launched through it
# by the shell, is told to quit, and unregisters the scheme.
#   -DRUNNER=wine-run -DSIMULATOR=... -DPICKER_CLICK=... -DWORK_DIR=...
set(kit ${WORK_DIR}/kit)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${kit})
file(COPY ${SIMULATOR} ${PICKER_CLICK} DESTINATION ${kit})
file(GLOB contents RELATIVE ${kit} ${kit}/*)
list(SORT contents)
if(NOT contents STREQUAL "messenger_sim.exe;picker_click.exe")
  message(FATAL_ERROR "the kit folder holds ${contents}")
endif()

# tool(EXIT TEXT ARGS...): runs a kit tool from the kit folder; fails unless
# it exits with EXIT and its output holds TEXT (a regular expression; "" for
# anything). The output is left in `tool_output`.
function(tool exit text)
  execute_process(COMMAND ${RUNNER} ${ARGN} WORKING_DIRECTORY ${kit}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE ";" " " shown "${ARGN}")
  if(NOT rc STREQUAL "${exit}")
    message(FATAL_ERROR "${shown}: exit ${rc}, wanted ${exit}\n${out}\n${err}")
  endif()
  if(NOT text STREQUAL "" AND NOT "${out}${err}" MATCHES "${text}")
    message(FATAL_ERROR "${shown}: the output does not match \"${text}\":\n${out}\n${err}")
  endif()
  message(STATUS "${shown}: exit ${rc}")
  set(tool_output "${out}" PARENT_SCOPE)
endfunction()

set(sim ${kit}/messenger_sim.exe)
set(click ${kit}/picker_click.exe)

# Help, in the three spellings, from each tool: exit 0 with its options.
foreach(arg --help -h /?)
  tool(0 "messenger_sim --register-url-scheme.*--quit-running.*--session-key-for.*--scenario FILE" ${sim} ${arg})
  tool(0 "picker_click .*--wait SECONDS.*--select N,N.*--cancel" ${click} ${arg})
endforeach()

# Bad arguments: exit 2, saying so.
tool(2 "unknown argument: --bogus" ${sim} --bogus)
tool(2 "needs a key code" ${sim} --session-key-for)
tool(2 "one command at a time" ${sim} --quit-running --unregister-url-scheme)
tool(2 "usage: picker_click" ${click} --bogus)
tool(2 "usage: picker_click" ${click} --select 0,,2)
tool(2 "usage: picker_click" ${click} --select 1,x)
# Well-formed, but no picker is open: exit 1 at once.
tool(1 "no picker window appeared within 0 s" ${click} --wait 0 --select 0,2 --ok)

# The key helper: one line, the key alone.
tool(0 "" ${sim} --session-key-for kc-any-code)
if(NOT tool_output MATCHES "^[0-9a-f]+\r?\n$")
  message(FATAL_ERROR "--session-key-for printed more than a key:\n${tool_output}")
endif()
string(STRIP "${tool_output}" key)
string(LENGTH "${key}" length)
if(NOT length EQUAL 32)
  message(FATAL_ERROR "--session-key-for printed a key of ${length} characters: ${key}")
endif()

# No simulator of an earlier test left behind; then the scheme, as the kit registers it.
execute_process(COMMAND ${RUNNER} ${sim} --quit-running WORKING_DIRECTORY ${kit} OUTPUT_QUIET ERROR_QUIET)
tool(3 "no simulator is running" ${sim} --quit-running)
tool(0 "registered HKCR" ${sim} --register-url-scheme)
tool(0 "\"[A-Z]:[^\n\"]*\\\\kit\\\\messenger_sim\\.exe\" \"%1\"" reg query "HKCR\\kelvo\\shell\\open\\command")
tool(0 "URL Protocol" reg query "HKCR\\kelvo" /v "URL Protocol")

# started_then_quit(WHAT ARGS...): `start ARGS` (the shell, not waiting),
# then --quit-running finds the simulator and stops it. Output goes to files,
# so that nothing the shell starts holds this script's pipes.
function(started_then_quit what)
  execute_process(COMMAND ${RUNNER} start ${ARGN} WORKING_DIRECTORY ${kit}
    INPUT_FILE /dev/null OUTPUT_FILE ${WORK_DIR}/start.out ERROR_FILE ${WORK_DIR}/start.err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: start failed (${rc})")
  endif()
  # It comes up in its own time; --quit-running finds it once its window stands.
  foreach(attempt RANGE 40)
    execute_process(COMMAND ${RUNNER} ${sim} --quit-running WORKING_DIRECTORY ${kit}
      RESULT_VARIABLE quit_rc OUTPUT_VARIABLE quit_out ERROR_VARIABLE quit_err)
    if(NOT quit_rc EQUAL 3)
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.25)
  endforeach()
  if(NOT quit_rc EQUAL 0 OR NOT quit_out MATCHES "the running simulator \\(process [0-9]+\\) quit")
    message(FATAL_ERROR "${what}: not found, or it did not quit (exit ${quit_rc}):\n${quit_out}\n${quit_err}")
  endif()
  message(STATUS "${what}: ${quit_out}")
  tool(3 "no simulator is running" ${sim} --quit-running)
endfunction()

# Launched as a browser would: the shell opens a kelvo: URL.
started_then_quit("launched through the scheme" "kelvo://thirdapp?action=selectcontact")
# Started by hand with each window set: the IPC window hears "quit", the
# main window alone WM_CLOSE.
foreach(windows both ipc main)
  started_then_quit("started with --windows ${windows}" messenger_sim.exe --windows ${windows} --lifetime 60)
endforeach()

# Run options registered with the scheme go into its command, the file made
# absolute and the key not said back; a launch runs with them.
file(WRITE ${WORK_DIR}/kit.scenario "# from the scheme's command\ncontact c-9 ou-zoe Zoe\n")
tool(0 "--key \"<redacted:32 bytes>\"" ${sim} --register-url-scheme --scenario ../kit.scenario --lifetime 0
  --key 0123456789abcdef0123456789abcdef)
tool(0 "messenger_sim[.]exe\" --scenario [A-Z]:[^ ]*.empty_folder.kit[.]scenario --key 0123456789abcdef0123456789abcdef --lifetime 0 \"%1\""
  reg query "HKCR\\kelvo\\shell\\open\\command")
started_then_quit("launched with the registered options" "kelvo://thirdapp?action=selectcontact")

tool(0 "HKCR.kelvo removed" ${sim} --unregister-url-scheme)
tool(1 "" reg query "HKCR\\kelvo")
