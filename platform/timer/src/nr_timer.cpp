// Exported entry points of the timer service and its test control.
#include "nrtimer/nr_timer.h"
#include "nrtimer/nr_timer_control.h"
#include "timer_registry.h"

// Defined with C++ linkage to match the extern "C++" declaration in nr_timer.h, which COMMON_API
// marks for export from this module and for import everywhere else.
extern "C++" const IID IID_INRTimerCallback = {
    0x0AB2C872, 0x5004, 0x4948, {0x83, 0xF6, 0xB1, 0xD9, 0x65, 0xD4, 0x46, 0xF4}};

namespace NRTimer {

// Each entry point forwards to the process-wide registry, which Instance builds on the first call
// from any of them.
void SetTimeout(unsigned int milliseconds, INRTimerCallback* callback, unsigned int timer_id) {
  nrtimer::TimerRegistry::Instance().SetTimeout(milliseconds, callback, timer_id);
}

void EraseTimerCallback(INRTimerCallback* callback, unsigned int timer_id) {
  nrtimer::TimerRegistry::Instance().Erase(callback, timer_id);
}

}  // namespace NRTimer

namespace nrtimer_control {

void UseManualClock(bool manual) { nrtimer::TimerRegistry::Instance().UseManualClock(manual); }
bool IsManualClock() { return nrtimer::TimerRegistry::Instance().IsManualClock(); }
std::size_t Advance(unsigned int milliseconds) { return nrtimer::TimerRegistry::Instance().Advance(milliseconds); }
// Counts the same snapshot that Pending returns, so it includes manual and real-time timeouts set
// on every thread.
std::size_t PendingCount() { return nrtimer::TimerRegistry::Instance().Pending().size(); }
std::vector<PendingTimeout> Pending() { return nrtimer::TimerRegistry::Instance().Pending(); }
void Reset() { nrtimer::TimerRegistry::Instance().Reset(); }

}  // namespace nrtimer_control
