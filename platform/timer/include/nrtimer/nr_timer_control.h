#pragma once

// Test control of the timer service: a manual clock instead of real time,
// and a view of what is pending.
#include "nrtimer/nr_timer.h"

#include <cstddef>
#include <vector>

namespace nrtimer_control {

struct PendingTimeout {
  INRTimerCallback* callback;
  unsigned int timer_id;
  bool manual;  // set under the manual clock (fires only through Advance)
};

// Timeouts set while the manual clock is on fire only through Advance;
// timeouts already pending keep the clock they were set under.
COMMON_API void UseManualClock(bool manual);
COMMON_API bool IsManualClock();

// Moves the manual clock forward and fires, synchronously and in due order,
// every manual timeout that falls due on the way (including ones set by the
// callbacks themselves). Returns how many fired.
COMMON_API std::size_t Advance(unsigned int milliseconds);

COMMON_API std::size_t PendingCount();
COMMON_API std::vector<PendingTimeout> Pending();

// Drops every pending timeout (releasing its reference, without
// OnTimerErased), sets the manual clock back to 0 and returns to real time.
COMMON_API void Reset();

}  // namespace nrtimer_control
