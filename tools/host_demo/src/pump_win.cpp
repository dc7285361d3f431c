/*
 * Waits up to `wait` for input to arrive, then dispatches every message already queued on this
 * thread.
 */
#include "pump.h"

#include <windows.h>

namespace host_demo {

void PumpOnce(std::chrono::milliseconds wait) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait.count()), QS_ALLINPUT);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace host_demo
