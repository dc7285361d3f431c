/*
 * Holds the one window-system state and the helpers that act on it under its lock. GetState
 * allocates a single State once and never frees it. CurrentQueueLocked creates one ThreadQueue per
 * thread id on first use and arms a thread-local cleanup; when that thread ends, the cleanup
 * removes its queue, its windows, its timers and their posted messages. CurrentProc takes the lock
 * itself and returns the procedure, so callers can invoke it after the lock is released.
 */
#include "standin_state.h"

#include <cwctype>
#include <utility>

namespace win32_standin {
namespace detail {
namespace {

// Windows forgets a thread's windows and queue when the thread ends; so do
// we, silently, since the thread can no longer run their procedures.
struct ThreadExitCleanup {
  ~ThreadExitCleanup() {
    State& state = GetState();
    const DWORD thread_id = GetCurrentThreadId();
    std::shared_ptr<ThreadQueue> queue;
    std::deque<std::function<void()>> orphaned_tasks;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      auto it = state.queues.find(thread_id);
      // If the thread has no queue entry, there is nothing to remove.
      if (it == state.queues.end()) return;
      queue = it->second;
      state.queues.erase(it);
      std::vector<HWND> owned;
      for (const auto& entry : state.windows) {
        if (entry.second.queue == queue) owned.push_back(entry.first);
      }
      // Handles are collected first, because ForgetWindowLocked erases entries from the map being
      // walked.
      for (HWND hwnd : owned) ForgetWindowLocked(state, hwnd);
      std::vector<Timer> kept;
      // Thread timers with a null window survive the pass over the windows, so this pass drops
      // every remaining timer tied to the queue.
      for (auto& timer : state.timers) {
        if (timer.queue != queue) kept.push_back(std::move(timer));
      }
      state.timers = std::move(kept);
      orphaned_tasks.swap(queue->tasks);
    }
    // Handlers are destroyed without the lock: they may own API users.
  }
};

}  // namespace

State& GetState() {
  static State* state = new State();
  return *state;
}

std::shared_ptr<ThreadQueue> CurrentQueueLocked(State& state) {
  // Constructed on the thread's first queue lookup, so its destructor runs at that thread's exit
  // only if the thread has used the message functions.
  static thread_local ThreadExitCleanup cleanup;
  (void)cleanup;
  const DWORD thread_id = GetCurrentThreadId();
  // operator[] inserts an empty slot on the first lookup for this thread id, and the slot is
  // filled just below.
  auto& slot = state.queues[thread_id];
  if (!slot) {
    slot = std::make_shared<ThreadQueue>();
    slot->thread_id = thread_id;
  }
  return slot;
}

std::wstring LowerCase(LPCWSTR text) {
  std::wstring result;
  if (!text) return result;
  for (const wchar_t* p = text; *p; ++p) result.push_back(static_cast<wchar_t>(std::towlower(*p)));
  return result;
}

Window* FindWindowLocked(State& state, HWND hwnd) {
  auto it = state.windows.find(hwnd);
  return it == state.windows.end() ? nullptr : &it->second;
}

WNDPROC CurrentProc(HWND hwnd) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  Window* window = FindWindowLocked(state, hwnd);
  return window ? window->proc : nullptr;
}

WNDPROC CurrentProc(HWND hwnd, DWORD* owner_process) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  Window* window = FindWindowLocked(state, hwnd);
  if (!window) return nullptr;
  *owner_process = window->process_id;
  return window->proc;
}

void ForgetWindowLocked(State& state, HWND hwnd) {
  auto it = state.windows.find(hwnd);
  if (it == state.windows.end()) return;
  std::shared_ptr<ThreadQueue> queue = it->second.queue;
  state.windows.erase(it);
  // Rebuilds the timer list without this window's timers and the queue without its posted
  // messages. Thread messages and other windows' entries keep their order.
  std::vector<Timer> kept;
  for (auto& timer : state.timers) {
    if (timer.hwnd != hwnd) kept.push_back(std::move(timer));
  }
  state.timers = std::move(kept);
  if (queue) {
    std::deque<MSG> kept_messages;
    for (const MSG& msg : queue->posted) {
      if (msg.hwnd != hwnd) kept_messages.push_back(msg);
    }
    queue->posted.swap(kept_messages);
  }
}

}  // namespace detail
}  // namespace win32_standin
