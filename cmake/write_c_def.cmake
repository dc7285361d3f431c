# Writes DEF_FILE: the module-definition file of DLL's C face (its kelvo_*
# exports), from which an MSVC import library is made:
#   lib /def:kelvo_sdk.def /machine:x86 /out:kelvo_sdk.lib
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] kelvo_[a-z0-9_]+" rows "${dump}")
set(text "LIBRARY kelvo_sdk.dll\nEXPORTS\n")
set(count 0)
foreach(row ${rows})
  string(REGEX REPLACE ".* " "" name "${row}")
  string(APPEND text "  ${name}\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${DLL} exports no kelvo_* names")
endif()
file(WRITE ${DEF_FILE} "${text}")
