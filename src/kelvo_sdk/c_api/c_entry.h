#pragma once

// Every C entry point runs its body through here: nothing thrown inside the
// library reaches a caller that cannot catch it. What the C face refuses, and
// a host callback that threw, are the lines it logs: a C host without a
// debugger sees why a call did nothing.

#include <exception>
#include <new>

#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/log/log_writer.h"

namespace kelvo_c {

// The status's own name, for log lines.
inline const char* StatusName(kelvo_status status) {
  switch (status) {
    case KELVO_OK: return "KELVO_OK";
    case KELVO_ERROR_NULL_HANDLE: return "KELVO_ERROR_NULL_HANDLE";
    case KELVO_ERROR_UNKNOWN_HANDLE: return "KELVO_ERROR_UNKNOWN_HANDLE";
    case KELVO_ERROR_CLOSED: return "KELVO_ERROR_CLOSED";
    case KELVO_ERROR_NULL_ARGUMENT: return "KELVO_ERROR_NULL_ARGUMENT";
    case KELVO_ERROR_INVALID_ARGUMENT: return "KELVO_ERROR_INVALID_ARGUMENT";
    case KELVO_ERROR_IN_CALLBACK: return "KELVO_ERROR_IN_CALLBACK";
    case KELVO_ERROR_WRONG_THREAD: return "KELVO_ERROR_WRONG_THREAD";
    case KELVO_ERROR_NOT_READY: return "KELVO_ERROR_NOT_READY";
    case KELVO_ERROR_INTERNAL: return "KELVO_ERROR_INTERNAL";
  }
  return "unknown status";
}

template <typename Body>
kelvo_status GuardedEntry(const char* entry, Body body) noexcept {
  kelvo_status status = KELVO_ERROR_INTERNAL;
  try {
    status = body();
  } catch (const std::exception& failure) {
    try {
      KV_LOG(1, entry) << "failed inside: " << failure.what();
    } catch (...) {
    }
    return KELVO_ERROR_INTERNAL;
  } catch (...) {
    return KELVO_ERROR_INTERNAL;
  }
  if (status != KELVO_OK) {
    try {
      KV_LOG(3, entry) << "refused: " << StatusName(status) << " (" << static_cast<int>(status) << ")";
    } catch (...) {
    }
  }
  return status;
}

// Runs a callback of the host's; a C++ host whose callback throws keeps its
// exception on its side of the boundary.
template <typename Call>
void CallHost(Call call) noexcept {
  try {
    call();
  } catch (...) {
    try {
      KV_LOG(3, "kelvo_c") << "a host callback threw; the exception stays in the library";
    } catch (...) {
    }
  }
}

}  // namespace kelvo_c
