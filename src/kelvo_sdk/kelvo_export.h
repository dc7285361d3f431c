#pragma once

// KELVO_SDK_API marks what kelvo_sdk exports. Inside the library it exports;
// a host that includes the headers imports; a test or tool that links the
// library's layers statically sees plain declarations.
#if defined(_WIN32)
#  if defined(KELVO_SDK_BUILDING) && defined(_MSC_VER)
// The MSVC-ABI build exports the boundary through the module's .def file,
// which fixes the ordinals and leaves out everything else.
#    define KELVO_SDK_API
#  elif defined(KELVO_SDK_BUILDING)
#    define KELVO_SDK_API __declspec(dllexport)
#  elif defined(KELVO_SDK_STATIC)
#    define KELVO_SDK_API
#  else
#    define KELVO_SDK_API __declspec(dllimport)
#  endif
#else
#  define KELVO_SDK_API __attribute__((visibility("default")))
#endif
