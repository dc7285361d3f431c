/*
 * Export macro for quorvin_framework: dllexport while building it on Windows, dllimport for its
 * users, default visibility on other platforms.
 */
#pragma once

// QUORVIN_FRAMEWORK_API marks what quorvin_framework exports.
#if defined(_WIN32)
#  if defined(QUORVIN_FRAMEWORK_BUILDING)
#    define QUORVIN_FRAMEWORK_API __declspec(dllexport)
#  else
#    define QUORVIN_FRAMEWORK_API __declspec(dllimport)
#  endif
#else
#  define QUORVIN_FRAMEWORK_API __attribute__((visibility("default")))
#endif
