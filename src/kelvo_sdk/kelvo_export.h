#pragma once

// KELVO_SDK_API marks what kelvo_sdk exports. Inside the library (and its
// internal static parts) it exports; a host that includes the headers imports.
#if defined(_WIN32)
#  if defined(KELVO_SDK_BUILDING)
#    define KELVO_SDK_API __declspec(dllexport)
#  else
#    define KELVO_SDK_API __declspec(dllimport)
#  endif
#else
#  define KELVO_SDK_API __attribute__((visibility("default")))
#endif
