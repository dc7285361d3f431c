#pragma once

// Control interface of the in-process window system, for tests, the
// messenger simulator and the demo host (non-Windows builds only).
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace win32_standin {

// The process id that GetCurrentProcessId reports outside any ScopedProcess.
constexpr DWORD kDefaultProcessId = 1000;

using UrlHandler = std::function<void(const std::string& url)>;

// ShellExecuteA(..., "open", "<scheme>:...", ...) then returns 33 and runs the
// handler with the whole URL later, on the calling thread, when that thread
// next pumps messages (as a started process would answer after a while).
// Schemes compare case-insensitively; registering again replaces.
KELVO_WIN32_API void RegisterUrlScheme(const std::string& scheme, UrlHandler handler);
KELVO_WIN32_API void UnregisterUrlScheme(const std::string& scheme);

// While set, RegisterClassExW returns 0 (ERROR_NOT_ENOUGH_MEMORY) and
// CreateWindowExW returns null (ERROR_OUTOFMEMORY).
KELVO_WIN32_API void SetFailRegisterClass(bool fail);
KELVO_WIN32_API void SetFailCreateWindow(bool fail);

// Dispatches everything due now on the calling thread: queued launch
// handlers, posted messages and due timers (never WM_QUIT, which stays for
// the caller's GetMessageW). Returns how many were dispatched.
KELVO_WIN32_API std::size_t PumpMessages();
// Pumps the calling thread's messages as they come, for this long.
KELVO_WIN32_API void PumpMessagesFor(std::chrono::milliseconds duration);
// Pumps until done() is true or the limit passes; returns done().
KELVO_WIN32_API bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Live windows of every thread.
KELVO_WIN32_API std::size_t WindowCount();

// Destroys every window (silently: no WM_DESTROY), every class, timer, queued
// message and launch handler, every URL scheme and both failure switches.
KELVO_WIN32_API void Reset();
// The same, but window classes stay registered: for code that keeps a class
// atom for the whole process.
KELVO_WIN32_API void ResetKeepingClasses();

// Window-system calls (the user32 and shell32 functions here), counted per
// function name for the simulated process that made them: code running in a
// window procedure that SendMessageW calls acts for the window's process, as
// it would across real processes. Kernel calls (last error, process ids,
// time) are not counted.
using CallCounts = std::map<std::string, std::uint64_t>;
KELVO_WIN32_API CallCounts WindowCallCounts(DWORD process_id = kDefaultProcessId);
KELVO_WIN32_API std::uint64_t TotalWindowCalls(DWORD process_id = kDefaultProcessId);
// Forgets every count of every process.
KELVO_WIN32_API void ResetWindowCallCounts();

// While alive, windows created on this thread belong to process `pid`, and
// GetCurrentProcessId on this thread returns it. Nests; restores on exit.
class KELVO_WIN32_API ScopedProcess {
 public:
  explicit ScopedProcess(DWORD pid);
  ~ScopedProcess();
  ScopedProcess(const ScopedProcess&) = delete;
  ScopedProcess& operator=(const ScopedProcess&) = delete;

 private:
  DWORD previous_;
};

}  // namespace win32_standin
