#pragma once

// What a test of the peer's window traffic needs from the window system,
// the same calls on every platform. The in-process window system can do
// more than real Win32 (windows of other processes inside this one, failing
// window calls); where real Win32 cannot, the call says so and the test
// covers that case across processes instead.

#include <windows.h>

namespace messenger_sim {

// A clean desktop for the next test: on the in-process window system every
// window, scheme, timer and queued message goes (classes stay registered, as
// in a real process); on Windows a messenger_sim.exe left by an earlier test
// is ended, since it would answer in place of the test's own.
void ResetWindowSystem();

// A top-level window owned by a process other than this one and the
// messenger's, or null where this process cannot have one (Windows).
HWND CreateForeignWindow();
// A top-level window of a process with the id `process_id` (one that got the
// id of a process that ended), or null where this cannot be arranged.
HWND CreateWindowOfProcess(DWORD process_id);

// Make CreateWindowExW / RegisterClassExW fail; false where that cannot be arranged.
bool SetFailCreateWindow(bool fail);
bool SetFailRegisterClass(bool fail);

}  // namespace messenger_sim
