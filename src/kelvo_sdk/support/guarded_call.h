#pragma once

// The library's one guard around code it does not own (the host's callbacks,
// observers and view model, the link SDK, the channel's own dispatch): an
// exception thrown there must not unwind through a window procedure, the
// timer service or out of the library.

#include <exception>
#include <utility>

namespace kelvo {

// Runs `call()`. Whatever it throws stops here; `on_throw` then hears the
// exception's what() text, or null for something that is not a
// std::exception (so that each layer can log in its own words). What
// `on_throw` itself throws is dropped as well.
template <typename OnThrow, typename Call>
void GuardedCall(OnThrow&& on_throw, Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
    return;
  } catch (const std::exception& error) {
    try {
      on_throw(error.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      on_throw(nullptr);
    } catch (...) {
    }
  }
}

// The same, for callers with nothing to report: the failure is the callee's own.
template <typename Call>
void GuardedCall(Call&& call) noexcept {
  GuardedCall([](const char*) {}, std::forward<Call>(call));
}

}  // namespace kelvo
