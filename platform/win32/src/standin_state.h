#pragma once

// Shared state of the in-process window system. One mutex guards all of it;
// window procedures, timer procedures and launch handlers are always called
// with the mutex released, because they re-enter the API.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "win32_standin/control.h"

namespace win32_standin {
namespace detail {

using Clock = std::chrono::steady_clock;
using Lock = std::unique_lock<std::mutex>;

// Per-thread message queue: posted messages, the quit flag, and launch
// handlers waiting to run on this thread.
struct ThreadQueue {
  DWORD thread_id = 0;
  std::deque<MSG> posted;
  std::deque<std::function<void()>> tasks;
  bool quit_pending = false;
  int quit_code = 0;
  std::condition_variable wake;
};

struct WindowClass {
  std::wstring name;
  ATOM atom = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  int window_extra = 0;
};

struct Window {
  std::wstring class_key;  // lower-case class name
  ATOM atom = 0;
  std::wstring title;
  WNDPROC proc = nullptr;
  HWND container = nullptr;  // null: top level; HWND_MESSAGE: message-only; else parent
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR user_data = 0;
  std::vector<unsigned char> extra;
  std::shared_ptr<ThreadQueue> queue;
  DWORD process_id = 0;
  bool destroying = false;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval_ms = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
  std::shared_ptr<ThreadQueue> queue;
};

struct State {
  std::mutex mutex;
  std::map<std::wstring, WindowClass> classes;  // by lower-case name
  std::map<HWND, Window> windows;               // handle order is creation order
  std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
  std::vector<Timer> timers;
  std::map<std::string, UrlHandler> schemes;  // by lower-case scheme
  bool fail_register_class = false;
  bool fail_create_window = false;
  std::uintptr_t next_window = 0x20000;
  ATOM next_atom = 0xC000;
  UINT_PTR next_thread_timer = 0x7FFF;
};

// Never destroyed: other libraries' static destructors may still call in.
State& GetState();

// The calling thread's queue, created on first use (caller holds the lock).
std::shared_ptr<ThreadQueue> CurrentQueueLocked(State& state);

std::wstring LowerCase(LPCWSTR text);
inline bool IsAtom(LPCWSTR name) { return IS_INTRESOURCE(name); }

// Looks up a live window (caller holds the lock); null when there is none.
Window* FindWindowLocked(State& state, HWND hwnd);

// The window procedure to call now, or null when the window is gone.
WNDPROC CurrentProc(HWND hwnd);
// The same, and the process that owns the window.
WNDPROC CurrentProc(HWND hwnd, DWORD* owner_process);

// Silently forgets a window: its record, timers and posted messages.
void ForgetWindowLocked(State& state, HWND hwnd);

// Message selection as GetMessageW/PeekMessageW filter it.
struct Filter {
  HWND hwnd = nullptr;  // null: any; (HWND)-1: thread messages only
  UINT min = 0;
  UINT max = 0;
};

// Runs one queued launch handler with the lock released; false when none.
bool RunOneTask(Lock& lock, ThreadQueue& queue);

// Takes the next message in Windows order: posted messages, then WM_QUIT
// (when allowed), then timers due by `due_limit`. With `remove`, the message
// leaves the queue and a timer is rescheduled one interval from now.
bool TakeMessage(State& state, ThreadQueue& queue, const Filter& filter, bool remove, bool allow_quit,
                 Clock::time_point due_limit, MSG* out);

// When the earliest timer of this queue falls due, if it has any.
std::optional<Clock::time_point> NextTimerDue(State& state, const ThreadQueue& queue, const Filter& filter);

// Pumps everything due by now on the calling thread, except WM_QUIT.
std::size_t PumpDueMessages();

// Waits on the calling thread's queue until something arrives, a timer falls
// due or `deadline` passes.
void WaitForWork(Clock::time_point deadline);

}  // namespace detail
}  // namespace win32_standin
