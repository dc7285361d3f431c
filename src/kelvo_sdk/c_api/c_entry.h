#pragma once

// The C face's two guards: every entry point runs its body through
// GuardedEntry, and every call into the host goes through CallHost, so that
// nothing thrown on either side crosses the boundary. What the C face
// refuses, and a host callback that threw, are the lines it logs: a C host
// without a debugger sees why a call did nothing.

#include <exception>
#include <new>
#include <utility>

#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/log/log_writer.h"
#include "kelvo_sdk/support/guarded_call.h"

namespace kelvo_c {

// `entry` names the entry point in the log.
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
      KV_LOG(3, entry) << "refused with status " << static_cast<int>(status) << ": " << kelvo_status_text(status);
    } catch (...) {
    }
  }
  return status;
}

// A C++ host whose callback throws keeps its exception on its side.
template <typename Call>
void CallHost(Call&& call) noexcept {
  kelvo::GuardedCall(kelvo::logging::LogThrown("kelvo_c", "a host callback threw"), std::forward<Call>(call));
}

}  // namespace kelvo_c
