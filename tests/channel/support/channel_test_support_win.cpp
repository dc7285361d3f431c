#include "channel_test_support.h"

#include "messenger_sim/url_scheme.h"

namespace channel_test {

// A messenger_sim.exe left by another test would answer in place of ours.
void ResetWindowSystem() { messenger_sim::EndSimulatorProcess(); }

// Every window of this process shares its process id; the foreign sender
// is covered across processes by the integration test.
HWND CreateForeignWindow() { return nullptr; }

HWND CreateWindowOfProcess(DWORD) { return nullptr; }

bool SetFailCreateWindow(bool) { return false; }

bool SetFailRegisterClass(bool) { return false; }

}  // namespace channel_test
