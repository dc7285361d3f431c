/*
 * Export macro for quorvin_base: dllexport while building it on Windows, dllimport for its users,
 * default visibility elsewhere.
 */
#pragma once

// QUORVIN_BASE_API marks what quorvin_base exports.
#if defined(_WIN32)
#  if defined(QUORVIN_BASE_BUILDING)
#    define QUORVIN_BASE_API __declspec(dllexport)
#  else
#    define QUORVIN_BASE_API __declspec(dllimport)
#  endif
#else
#  define QUORVIN_BASE_API __attribute__((visibility("default")))
#endif
