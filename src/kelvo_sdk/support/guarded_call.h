#pragma once

// Calls into the host's code run here: a host callback that throws must not
// unwind through the channel's window procedure or out of the library, and
// an empty std::function is skipped instead of raising bad_function_call.

#include <utility>

namespace kvapi {

template <typename Function, typename... Args>
void CallIfSet(const Function& function, Args&&... args) noexcept {
  if (!function) return;
  try {
    function(std::forward<Args>(args)...);
  } catch (...) {
    // The host's failure is its own; the client carries on.
  }
}

}  // namespace kvapi
