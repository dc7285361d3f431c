#pragma once

// The C face's two guards: every entry point runs its body through
// GuardedEntry, and every call into the host goes through CallHost, so that
// nothing thrown on either side crosses the boundary.

#include <new>

#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/support/guarded_call.h"

namespace kelvo_c {

template <typename Body>
kelvo_status GuardedEntry(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return KELVO_ERROR_INTERNAL;
  }
}

// A C++ host whose callback throws keeps its exception on its side.
template <typename Call>
void CallHost(Call&& call) noexcept {
  kelvo::GuardedCall(std::forward<Call>(call));
}

}  // namespace kelvo_c
