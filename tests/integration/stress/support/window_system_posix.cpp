#include <win32_standin/control.h>

#include "support/window_system.h"

namespace reliability {

void ResetWindowSystem() { win32_standin::ResetKeepingClasses(); }

void PumpPending() { win32_standin::PumpMessages(); }

}  // namespace reliability
