#pragma once

// The host's message loop, as far as the demo needs one: the library's
// answers, the timer service and (in-process) launches all arrive while the
// host pumps its UI thread's messages.

#include <chrono>

namespace host_demo {

// Dispatches the messages that are due now, waiting up to `wait` for one.
void PumpOnce(std::chrono::milliseconds wait);

}  // namespace host_demo
