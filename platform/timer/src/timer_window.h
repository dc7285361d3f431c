#pragma once

// The service's message-only window: SetTimer needs a window on the thread
// whose message loop is to run the timeouts.
#include <windows.h>

namespace nrtimer {

// Creates a message-only window on the calling thread whose WM_TIMER(id)
// reaches TimerRegistry::OnWindowTimer; null when that fails.
HWND CreateTimerWindow();

}  // namespace nrtimer
