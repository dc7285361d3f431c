# kelvo_expect_system_imports(FILE DUMP ALLOWED...): fails unless every DLL
# named in DUMP (the output of objdump -p FILE) is one of ALLOWED (lower-case
# base names, no ".dll") or a Universal CRT forwarder (api-ms-win-*), so that
# FILE runs from a folder holding nothing else. Prints what FILE imports.
cmake_policy(SET CMP0057 NEW)  # IN_LIST
function(kelvo_expect_system_imports file dump)
  string(REGEX MATCHALL "DLL Name: [^\n]+" rows "${dump}")
  if(rows STREQUAL "")
    message(FATAL_ERROR "no import rows read from ${file}")
  endif()
  set(names)
  foreach(row ${rows})
    string(REGEX REPLACE "^DLL Name: " "" dll "${row}")
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" base "${lower}")
    list(APPEND names ${dll})
    if(NOT base IN_LIST ARGN AND NOT base MATCHES "^api-ms-win-")
      message(FATAL_ERROR "${file} imports ${dll}, which is no Windows system DLL: it would need it beside it")
    endif()
  endforeach()
  list(JOIN names ", " names)
  message(STATUS "${file}: imports ${names}")
endfunction()
