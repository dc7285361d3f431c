#pragma once

// The C face's promise that every callback a host hands over is called
// exactly once. A FinalCall goes with every copy of the library's own
// callback for one request; Run delivers the answer the first time only,
// and when the last copy goes without an answer (the client closed, the
// request replaced or dropped, the library unloading), the destructor makes
// the final call with the drop code instead. Answers may arrive on another
// thread than drops (the link SDK's), hence the atomics.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/c_api/c_lifetime.h"
#include "kelvo_sdk/kelvo_c.h"

namespace kelvo_c {

class FinalCall {
 public:
  // `on_drop` receives the drop code; it calls the host's callback.
  explicit FinalCall(std::function<void(std::int64_t code)> on_drop) : on_drop_(std::move(on_drop)) {}
  ~FinalCall() {
    // At process exit the statics that hold requests go after the host's
    // own code may have: a final call then could reach nothing.
    if (!done_.exchange(true) && !ProcessExiting()) CallHost([&] { on_drop_(drop_code_.load()); });
  }
  FinalCall(const FinalCall&) = delete;
  FinalCall& operator=(const FinalCall&) = delete;

  // Runs `deliver` (which calls the host) unless the final call was made.
  template <typename Deliver>
  void Run(Deliver&& deliver) {
    if (!done_.exchange(true)) CallHost(std::forward<Deliver>(deliver));
  }
  // Why the request would be dropped, should it be: cancelled by default.
  void set_drop_code(std::int64_t code) { drop_code_ = code; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<std::int64_t> drop_code_{KELVO_RESULT_CANCELLED};
  std::function<void(std::int64_t)> on_drop_;
};

// A FinalCall for `callback(user, result*)`, whose drop call hands over
// `make_dropped(code)`.
template <typename Fn, typename MakeDropped>
std::shared_ptr<FinalCall> MakeFinalCall(Fn callback, void* user, MakeDropped make_dropped) {
  return std::make_shared<FinalCall>([callback, user, make_dropped](std::int64_t code) {
    const auto result = make_dropped(code);
    callback(user, &result);
  });
}

}  // namespace kelvo_c
