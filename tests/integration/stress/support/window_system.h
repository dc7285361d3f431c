#pragma once

// The few things a test does differently on the in-process window system.

#include <cstddef>

namespace reliability {

// Windows, schemes, timers and queued messages back to nothing (classes stay
// registered, as in a real process). Nothing on Windows.
void ResetWindowSystem();
// Dispatches what is queued for this thread now.
void PumpPending();

}  // namespace reliability
