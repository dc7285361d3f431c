# Fails unless every DLL that each of EXES (a list) imports is a Windows
# system DLL, so that the program runs from a folder holding nothing else.
# Prints what each imports.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_command.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/system_imports.cmake)

foreach(exe ${EXES})
  run(${OBJDUMP} -p ${exe})
  kelvo_expect_system_imports(${exe} "${last_output}" kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32
    comctl32 comdlg32 shlwapi ws2_32 msvcrt ucrtbase ntdll version)
endforeach()
