#pragma once

// Every call into the host's code (its callbacks, its view model) runs
// through here: an exception thrown by the host must not unwind through the
// client's window procedure, the timer service or out of the library.

#include <exception>
#include <utility>

#include "kelvo_sdk/log/log_writer.h"

namespace kelvo {

template <typename Call>
void CallHost(const char* function, Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
    return;
  } catch (const std::exception& error) {
    try {
      KV_LOG(3, function) << "host code threw: " << error.what();
    } catch (...) {
    }
  } catch (...) {
    try {
      KV_LOG(3, function) << "host code threw";
    } catch (...) {
    }
  }
}

}  // namespace kelvo
