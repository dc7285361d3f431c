/*
 * Drives messenger_sim.exe as a separate process. The scheme points at the simulator's executable,
 * scripts go through the simulator's control client, and Kill and End terminate the process that
 * owns the messenger's window. The messenger is found by its IPC window or, failing that, by its
 * main window, so one left with only its main window can still be ended. After terminating, both
 * pump this thread's messages until no such window remains.
 */
#include <windows.h>

#include "messenger_sim/control_client.h"
#include "messenger_sim/url_scheme.h"
#include "support/messenger_process.h"

namespace reliability {
namespace {

// The messenger's IPC window, or its main window when it has only that.
HWND FindMessengerWindow() {
  HWND window = messenger_sim::ControlClient::FindSimulator();
  return window != nullptr ? window : FindWindowW(L"KelvoWindow", nullptr);
}

bool TerminateOwner(HWND window) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  // Refuses a window with no known owner and one owned by the test process itself.
  if (process_id == 0 || process_id == GetCurrentProcessId()) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id);
  if (process == nullptr) return false;
  // Counts as killed only when the process has actually exited within 10 seconds, not when
  // termination was merely requested.
  const bool killed = TerminateProcess(process, 9) && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  CloseHandle(process);
  return killed;
}

}  // namespace

MessengerProcess::MessengerProcess() = default;

MessengerProcess::~MessengerProcess() {
  End();
  UnregisterScheme();
}

bool MessengerProcess::RegisterScheme() {
  return messenger_sim::RegisterUrlScheme(messenger_sim::SimulatorExecutablePath());
}

bool MessengerProcess::UnregisterScheme() { return messenger_sim::UnregisterUrlScheme(); }

bool MessengerProcess::IsRunning() const { return messenger_sim::ControlClient::FindSimulator() != nullptr; }

bool MessengerProcess::Script(const std::string& line) {
  return messenger_sim::ControlClient().Send(line);
}

bool MessengerProcess::Kill() {
  HWND window = FindMessengerWindow();
  if (window == nullptr || !TerminateOwner(window)) return false;
  // The system destroys a dead process's windows; wait until they are gone.
  return PumpUntil([] { return FindMessengerWindow() == nullptr; }, std::chrono::seconds(10));
}

void MessengerProcess::End() {
  messenger_sim::EndSimulatorProcess();
  // One left with its main window only cannot hear "quit".
  if (HWND window = FindMessengerWindow()) {
    TerminateOwner(window);
    PumpUntil([] { return FindMessengerWindow() == nullptr; }, std::chrono::seconds(10));
  }
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Waits up to 10 ms or until input arrives, then drains the queue, so done() is polled about
    // every 10 ms and the limit can be overrun by about one wait.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

}  // namespace reliability
