#pragma once

// Every C entry point runs its body through here: nothing thrown inside the
// library reaches a caller that cannot catch it.

#include <new>

#include "kelvo_sdk/kelvo_c.h"

namespace kelvo_c {

template <typename Body>
kelvo_status GuardedEntry(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return KELVO_ERROR_INTERNAL;
  }
}

// Runs a callback of the host's; a C++ host whose callback throws keeps its
// exception on its side of the boundary.
template <typename Call>
void CallHost(Call call) noexcept {
  try {
    call();
  } catch (...) {
  }
}

}  // namespace kelvo_c
