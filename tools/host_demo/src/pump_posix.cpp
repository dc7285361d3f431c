#include "pump.h"

#include <algorithm>
#include <thread>

#include <win32_standin/control.h>

namespace host_demo {

void PumpOnce(std::chrono::milliseconds wait) {
  // The in-process window system has nothing to wait on: poll.
  if (win32_standin::PumpMessages() == 0) std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(5)));
}

}  // namespace host_demo
