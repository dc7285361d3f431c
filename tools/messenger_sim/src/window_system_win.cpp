#include "messenger_sim/window_system.h"

#include "messenger_sim/messenger_runner.h"

namespace messenger_sim {

void ResetWindowSystem() { MessengerRunner::EndAny(); }

// Every window of this process shares its process id; the foreign sender
// is covered across processes by the integration tests.
HWND CreateForeignWindow() { return nullptr; }

HWND CreateWindowOfProcess(DWORD) { return nullptr; }

bool SetFailCreateWindow(bool) { return false; }

bool SetFailRegisterClass(bool) { return false; }

}  // namespace messenger_sim
