# The MSVC-ABI build (toolchain-msvc-i686.cmake): compiler flags and include
# order, import libraries for Wine's C++ runtime DLLs made from the .def
# lists in platform/msvc_abi/def, the Windows import libraries under the
# names lld-link looks for, and the runtime stand-in linked into every module.
set(KELVO_MSVC_DIR ${PROJECT_SOURCE_DIR}/platform/msvc_abi)
find_program(KELVO_DLLTOOL llvm-dlltool-14 REQUIRED)
find_program(KELVO_LLVM_NM llvm-nm-14 REQUIRED)
find_path(KELVO_WINE_MSVCRT_INCLUDE stdio.h PATHS /usr/include/wine/wine/msvcrt NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(KELVO_WINE_WINDOWS_INCLUDE windows.h PATHS /usr/include/wine/wine/windows NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KELVO_WINE_MSVCRT_INCLUDE OR NOT KELVO_WINE_WINDOWS_INCLUDE)
  message(FATAL_ERROR "Wine's headers not found (package libwine-dev); run scripts/setup")
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
  OUTPUT_VARIABLE kelvo_clang_resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE)

# Our headers first, then the STL, the compiler's, and Wine's CRT and SDK.
set(KELVO_MSVC_INCLUDE_ORDER
  ${KELVO_MSVC_DIR}/include
  ${PROJECT_SOURCE_DIR}/third_party/msvc-stl/inc
  ${kelvo_clang_resource_dir}/include
  ${KELVO_WINE_MSVCRT_INCLUDE}
  ${KELVO_WINE_WINDOWS_INCLUDE})
add_compile_options(-nostdinc -msse2 -mno-stack-arg-probe -fms-extensions)
foreach(dir ${KELVO_MSVC_INCLUDE_ORDER})
  add_compile_options("SHELL:-isystem ${dir}")
endforeach()
add_compile_definitions(_DLL _MT WINE_UNICODE_NATIVE NOMINMAX
  # The STL checks that no keyword is a macro; Wine's headers define inline.
  _ALLOW_KEYWORD_MACROS
  _USE_STD_VECTOR_ALGORITHMS=0
  # RapidJSON recognises clang's C++11 only with libc++ or libstdc++.
  RAPIDJSON_HAS_CXX11_RVALUE_REFS=1 RAPIDJSON_HAS_CXX11_NOEXCEPT=1
  RAPIDJSON_HAS_CXX11_TYPETRAITS=1 RAPIDJSON_HAS_CXX11_RANGE_FOR=1
  # Wine's winnt.h defines these inline for i386, where clang has builtins.
  _InterlockedAnd64=wine_InterlockedAnd64
  _InterlockedCompareExchangePointer=wine_InterlockedCompareExchangePointer
  _InterlockedExchangeAdd64=wine_InterlockedExchangeAdd64
  _InterlockedExchangePointer=wine_InterlockedExchangePointer
  _InterlockedIncrement64=wine_InterlockedIncrement64
  _InterlockedDecrement64=wine_InterlockedDecrement64
  _InterlockedOr64=wine_InterlockedOr64
  _InterlockedXor64=wine_InterlockedXor64)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:CXX>:-fms-compatibility;-fms-compatibility-version=19.33;-fdelayed-template-parsing;-fexceptions;-fcxx-exceptions>"
  # Wine's headers use GNU spellings the MSVC target only warns about.
  -Wno-pragma-pack -Wno-ignored-attributes -Wno-ignored-pragma-intrinsic -Wno-nonportable-include-path)

# Import libraries for Wine's msvcp140, vcruntime140, ucrtbase and ntdll (the
# 64-bit arithmetic helpers), from the .def lists of what the build uses.
# -k: stdcall names (_CxxThrowException@8) are imported without their @N.
set(KELVO_MSVC_LIB_DIR ${CMAKE_BINARY_DIR}/msvc-lib)
file(MAKE_DIRECTORY ${KELVO_MSVC_LIB_DIR})
set(KELVO_MSVC_RUNTIME_IMPORT_LIBS)
foreach(dll msvcp140 vcruntime140 ucrtbase ntdll)
  set(def ${KELVO_MSVC_DIR}/def/${dll}.def)
  set(lib ${KELVO_MSVC_LIB_DIR}/${dll}.lib)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  execute_process(COMMAND ${KELVO_DLLTOOL} -m i386 -k -d ${def} -l ${lib} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool failed on ${def}")
  endif()
  list(APPEND KELVO_MSVC_RUNTIME_IMPORT_LIBS ${lib})
endforeach()

# The system DLLs' import libraries, named as lld-link looks for them
# (kernel32.lib): every name of mingw's, made again by llvm-dlltool, since
# mingw's import objects carry no SafeSEH mark and /safeseh refuses them.
set(kelvo_mingw_lib_dir /usr/i686-w64-mingw32/lib)
foreach(dll kernel32 user32 gdi32 shell32 advapi32 ole32 psapi)
  set(mingw_lib ${kelvo_mingw_lib_dir}/lib${dll}.a)
  set(def ${KELVO_MSVC_LIB_DIR}/${dll}.def)
  execute_process(COMMAND ${KELVO_LLVM_NM} --defined-only --no-sort ${mingw_lib}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read ${mingw_lib}; run scripts/setup")
  endif()
  string(REGEX MATCHALL "__imp__[^\n]+" imports "${symbols}")
  list(REMOVE_DUPLICATES imports)
  list(TRANSFORM imports REPLACE "^__imp__" "  ")
  list(JOIN imports "\n" exports)
  file(WRITE ${def} "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${KELVO_DLLTOOL} -m i386 -k -d ${def} -l ${KELVO_MSVC_LIB_DIR}/${dll}.lib
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool failed on ${def}")
  endif()
endforeach()
set(CMAKE_C_STANDARD_LIBRARIES "-lkernel32 -luser32 -lgdi32 -lshell32 -ladvapi32 -lole32" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}" CACHE STRING "" FORCE)
add_link_options(-L${KELVO_MSVC_LIB_DIR}
  LINKER:/nodefaultlib LINKER:/safeseh LINKER:/include:__load_config_used)

# What MSVC's static runtime links into every module.
add_library(kelvo_msvc_runtime STATIC
  ${KELVO_MSVC_DIR}/runtime/crt_init.c
  ${KELVO_MSVC_DIR}/runtime/crt_sections.c
  ${KELVO_MSVC_DIR}/runtime/dll_entry.c
  ${KELVO_MSVC_DIR}/runtime/dll_main_default.c
  ${KELVO_MSVC_DIR}/runtime/exe_entry.c
  ${KELVO_MSVC_DIR}/runtime/load_config.c
  ${KELVO_MSVC_DIR}/runtime/thread_safe_statics.c
  ${KELVO_MSVC_DIR}/runtime/tls_support.c
  ${KELVO_MSVC_DIR}/runtime/facet_register.cpp
  ${KELVO_MSVC_DIR}/runtime/guids.c
  ${KELVO_MSVC_DIR}/runtime/new_delete.cpp
  ${KELVO_MSVC_DIR}/runtime/statics.cpp)
target_link_libraries(kelvo_msvc_runtime INTERFACE ${KELVO_MSVC_RUNTIME_IMPORT_LIBS})
link_libraries(kelvo_msvc_runtime)
