cmake_policy(SET CMP0057 NEW)  # IN_LIST
# Fails unless every DLL that each of EXES (a list) imports is a Windows
# system DLL, so that the program runs from a folder holding nothing else.
# Prints what each imports.
set(system_dlls kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 comctl32 comdlg32 shlwapi ws2_32 msvcrt
  ucrtbase ntdll version)
foreach(exe ${EXES})
  execute_process(COMMAND ${OBJDUMP} -p ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump -p ${exe} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" rows "${dump}")
  if(rows STREQUAL "")
    message(FATAL_ERROR "no imports read from ${exe}")
  endif()
  set(names)
  foreach(row ${rows})
    string(REGEX REPLACE "^DLL Name: " "" dll "${row}")
    string(TOLOWER "${dll}" dll)
    string(REGEX REPLACE "\\.dll$" "" base "${dll}")
    list(APPEND names ${dll})
    # The Universal CRT's forwarders are system DLLs too.
    if(NOT base IN_LIST system_dlls AND NOT base MATCHES "^api-ms-win-")
      message(FATAL_ERROR "${exe} imports ${dll}, which is no Windows system DLL: it would need it beside it")
    endif()
  endforeach()
  list(JOIN names ", " names)
  message(STATUS "${exe}: imports ${names}")
endforeach()
