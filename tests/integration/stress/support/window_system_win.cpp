/*
 * Windows side of the stress-test window helpers: ResetWindowSystem does nothing, and PumpPending
 * drains every message queued for the calling thread without blocking.
 */
#include <windows.h>

#include "support/window_system.h"

namespace reliability {

void ResetWindowSystem() {}

void PumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace reliability
