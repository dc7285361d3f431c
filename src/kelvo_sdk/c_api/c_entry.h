#pragma once

// Every C entry point runs its body through GuardedEntry: nothing thrown
// inside the library reaches a caller that cannot catch it. (Calls into the
// host go through kelvo::GuardedCall, the library's one guard for those.)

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

}  // namespace kelvo_c
