// Sent and posted messages, the message loop and timers.
#include <algorithm>

#include "call_counter.h"
#include "standin_state.h"

using namespace win32_standin::detail;

namespace {

// The caller holds the state lock. The message is stamped with the tick count, every waiter on the
// queue is woken, and the function returns true in every case.
bool PostToQueue(const std::shared_ptr<ThreadQueue>& queue, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = GetTickCount();
  queue->posted.push_back(msg);
  queue->wake.notify_all();
  return true;
}

// A filter handle passes if it is null (any window), -1 (thread messages only) or a live window.
bool FilterWindowValid(State& state, HWND hwnd) {
  return hwnd == nullptr || hwnd == reinterpret_cast<HWND>(-1) || FindWindowLocked(state, hwnd) != nullptr;
}

}  // namespace

extern "C" {

// Synchronous: the target's procedure runs on the calling thread, before
// this returns, so an answer sent back from inside it arrives re-entrantly.
// The procedure acts for the process that owns the window, as it would
// across real processes.
LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CountCall("SendMessageW");
  DWORD owner = 0;
  // The procedure is looked up under the lock and called after the lock is released, because
  // procedures re-enter the API.
  WNDPROC proc = CurrentProc(hwnd, &owner);
  if (!proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The thread's process id is switched only while the procedure runs. A nested send to another
  // process's window switches it again and restores it on return.
  win32_standin::ScopedProcess acting_for(owner);
  return proc(hwnd, message, wparam, lparam);
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CountCall("PostMessageW");
  // Its pointer would not survive the queue between processes.
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A null window posts a thread message to the caller's own queue, creating that queue if it does
  // not exist yet.
  if (hwnd == nullptr) return PostToQueue(CurrentQueueLocked(state), nullptr, message, wparam, lparam);
  Window* window = FindWindowLocked(state, hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The message goes to the queue of the thread that owns the window, not the caller's queue; this
  // is how a post crosses threads.
  return PostToQueue(window->queue, hwnd, message, wparam, lparam);
}

BOOL WINAPI PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  CountCall("PostThreadMessageW");
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Only a thread that already has a queue can receive thread messages. A queue is created by that
  // thread's first call into the message functions.
  auto it = state.queues.find(thread_id);
  if (it == state.queues.end()) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostToQueue(it->second, nullptr, message, wparam, lparam);
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
  CountCall("GetMessageW");
  State& state = GetState();
  // A unique_lock, because RunOneTask releases and retakes it and the condition variable waits on
  // it.
  Lock lock(state.mutex);
  if (!msg || !FilterWindowValid(state, hwnd)) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    // Errors return -1, which is distinct from FALSE; FALSE means WM_QUIT was retrieved.
    return -1;
  }
  const Filter filter{hwnd, filter_min, filter_max};
  std::shared_ptr<ThreadQueue> queue = CurrentQueueLocked(state);
  for (;;) {
    // Launch handlers run first, one at a time with the lock released. After each one the queue is
    // checked again from the top.
    if (RunOneTask(lock, *queue)) continue;
    if (TakeMessage(state, *queue, filter, true, true, Clock::now(), msg)) {
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    // If a matching timer exists, the wait lasts until it is due; otherwise only a post, a quit, a
    // new timer or a new task wakes the thread. Spurious wakeups just loop.
    if (auto due = NextTimerDue(state, *queue, filter)) {
      queue->wake.wait_until(lock, *due);
    } else {
      queue->wake.wait(lock);
    }
  }
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  CountCall("PeekMessageW");
  State& state = GetState();
  Lock lock(state.mutex);
  if (!msg || !FilterWindowValid(state, hwnd)) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<ThreadQueue> queue = CurrentQueueLocked(state);
  // Like incoming sent messages, launch handlers run inside the peek.
  while (RunOneTask(lock, *queue)) {
  }
  const Filter filter{hwnd, filter_min, filter_max};
  // Timers count only if they are due now, so this never blocks. Without PM_REMOVE the message
  // stays queued and a timer is not rescheduled.
  return TakeMessage(state, *queue, filter, (remove & PM_REMOVE) != 0, true, Clock::now(), msg) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  CountCall("TranslateMessage");
  (void)msg;  // no keyboard input here
  return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  CountCall("DispatchMessageW");
  if (!msg) return 0;
  // A WM_TIMER that carries a TIMERPROC in lParam goes to that procedure instead of the window
  // procedure, with the current tick count as the fourth argument.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    bool registered = false;
    {
      State& state = GetState();
      std::lock_guard<std::mutex> lock(state.mutex);
      // Only a procedure of a live timer is called, as on Windows.
      registered = std::any_of(state.timers.begin(), state.timers.end(), [&](const Timer& timer) {
        return timer.hwnd == msg->hwnd && timer.id == msg->wParam && timer.proc == proc;
      });
    }
    // The procedure is called after the lock is released, because it may call SetTimer or
    // KillTimer.
    if (registered) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  // A thread message has no window, so there is no procedure to call.
  if (!msg->hwnd) return 0;
  WNDPROC proc = CurrentProc(msg->hwnd);
  if (!proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

VOID WINAPI PostQuitMessage(int exit_code) {
  CountCall("PostQuitMessage");
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::shared_ptr<ThreadQueue> queue = CurrentQueueLocked(state);
  // Only a flag is set, so a second call before retrieval overwrites the code. WM_QUIT is returned
  // only after every posted message that passes the filter.
  queue->quit_pending = true;
  queue->quit_code = exit_code;
  queue->wake.notify_all();
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  CountCall("SetTimer");
  // Intervals outside the allowed range are clamped, not rejected.
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd) {
    Window* window = FindWindowLocked(state, hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    queue = window->queue;
  } else {
    queue = CurrentQueueLocked(state);
  }
  auto existing = std::find_if(state.timers.begin(), state.timers.end(), [&](const Timer& timer) {
    // Window timers are matched by window and id. Thread timers are also matched by their owning
    // queue, so one thread cannot reuse another thread's timer.
    return timer.hwnd == hwnd && timer.id == id && (hwnd || timer.queue == queue);
  });
  // A thread timer keeps the given id only when it is non-zero and names an existing timer of this
  // thread. Otherwise a fresh id is drawn, skipping ids held by any thread timer.
  if (!hwnd && (id == 0 || existing == state.timers.end())) {
    // A thread timer gets an id of the system's choosing.
    do {
      id = state.next_thread_timer++;
      // When the counter wraps it restarts at 0x7FFF, so zero, the failure value, is never handed
      // out.
      if (state.next_thread_timer == 0) state.next_thread_timer = 0x7FFF;
    } while (std::any_of(state.timers.begin(), state.timers.end(),
                         [&](const Timer& timer) { return !timer.hwnd && timer.id == id; }));
    existing = state.timers.end();
  }
  Timer timer;
  timer.hwnd = hwnd;
  timer.id = id;
  timer.interval_ms = elapse;
  timer.proc = proc;
  timer.due = Clock::now() + std::chrono::milliseconds(elapse);
  timer.queue = queue;
  if (existing != state.timers.end()) {
    *existing = timer;
  } else {
    state.timers.push_back(timer);
  }
  queue->wake.notify_all();
  // A window timer returns its id, or 1 when the id is zero, so success never looks like failure.
  return hwnd && id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  CountCall("KillTimer");
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A null window means a thread timer, and only the thread that set it can kill it.
  std::shared_ptr<ThreadQueue> own = hwnd ? nullptr : CurrentQueueLocked(state);
  auto it = std::find_if(state.timers.begin(), state.timers.end(), [&](const Timer& timer) {
    return timer.hwnd == hwnd && timer.id == id && (hwnd || timer.queue == own);
  });
  if (it == state.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Erasing also drops any WM_TIMER not yet retrieved, because timer messages are built only at
  // retrieval.
  state.timers.erase(it);
  return TRUE;
}

}  // extern "C"
