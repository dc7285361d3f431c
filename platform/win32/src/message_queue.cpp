// Queue mechanics shared by GetMessageW, PeekMessageW and the control pump.
#include <algorithm>
#include <utility>

#include "standin_state.h"

namespace win32_standin {
namespace detail {
namespace {

bool MessageInRange(UINT message, const Filter& filter) {
  // Both bounds at zero means no range filter; otherwise the range is inclusive. Example: min
  // 0x100 and max 0x108 accept 0x108 but not 0x109.
  if (filter.min == 0 && filter.max == 0) return true;
  return message >= filter.min && message <= filter.max;
}

bool WindowMatches(HWND hwnd, const Filter& filter) {
  if (filter.hwnd == nullptr) return true;
  // -1 selects only messages posted with no window, that is, thread messages.
  if (filter.hwnd == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
  return hwnd == filter.hwnd;
}

bool TimerMatches(const Timer& timer, const ThreadQueue& queue, const Filter& filter) {
  // A timer belongs to the queue of the thread that owns its window or that set it. WM_TIMER
  // itself must also fall inside the message range.
  return timer.queue.get() == &queue && MessageInRange(WM_TIMER, filter) && WindowMatches(timer.hwnd, filter);
}

}  // namespace

bool RunOneTask(Lock& lock, ThreadQueue& queue) {
  // The task leaves the queue before the lock is released, so a pump started inside the task does
  // not run the same task again.
  if (queue.tasks.empty()) return false;
  std::function<void()> task = std::move(queue.tasks.front());
  queue.tasks.pop_front();
  lock.unlock();
  task();
  task = nullptr;  // destroyed before the lock is taken again
  lock.lock();
  return true;
}

bool TakeMessage(State& state, ThreadQueue& queue, const Filter& filter, bool remove, bool allow_quit,
                 Clock::time_point due_limit, MSG* out) {
  // Posted messages are scanned in arrival order. The first one that passes the filter is taken,
  // and messages that do not match keep their places.
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!MessageInRange(it->message, filter) || !WindowMatches(it->hwnd, filter)) continue;
    *out = *it;
    if (remove) queue.posted.erase(it);
    return true;
  }
  if (allow_quit && queue.quit_pending) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(queue.quit_code);
    out->time = GetTickCount();
    // Peeking without removal leaves the flag set, so a later GetMessageW still returns WM_QUIT.
    if (remove) queue.quit_pending = false;
    return true;
  }
  Timer* earliest = nullptr;
  for (auto& timer : state.timers) {
    // Timers due after due_limit are skipped. Among the rest the earliest due time wins, and on a
    // tie the first timer in the list wins.
    if (!TimerMatches(timer, queue, filter) || timer.due > due_limit) continue;
    if (!earliest || timer.due < earliest->due) earliest = &timer;
  }
  if (!earliest) return false;
  *out = MSG{};
  out->hwnd = earliest->hwnd;
  out->message = WM_TIMER;
  out->wParam = earliest->id;
  // The TIMERPROC travels in lParam, and DispatchMessageW calls it only if the timer is still
  // registered.
  out->lParam = reinterpret_cast<LPARAM>(earliest->proc);
  out->time = GetTickCount();
  // Like Windows, a timer yields one WM_TIMER per retrieval, never a backlog.
  if (remove) earliest->due = Clock::now() + std::chrono::milliseconds(earliest->interval_ms);
  return true;
}

std::optional<Clock::time_point> NextTimerDue(State& state, const ThreadQueue& queue, const Filter& filter) {
  std::optional<Clock::time_point> next;
  for (const auto& timer : state.timers) {
    if (!TimerMatches(timer, queue, filter)) continue;
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

// Runs tasks and dispatches posted messages and timers due at the start, until none are left, and
// counts both kinds. WM_QUIT stays pending for GetMessageW.
std::size_t PumpDueMessages() {
  State& state = GetState();
  const Clock::time_point start = Clock::now();
  std::size_t dispatched = 0;
  Lock lock(state.mutex);
  std::shared_ptr<ThreadQueue> queue = CurrentQueueLocked(state);
  for (;;) {
    if (RunOneTask(lock, *queue)) {
      ++dispatched;
      continue;
    }
    MSG msg;
    // Timers are compared with the start so that a short interval cannot
    // keep the pump going for ever.
    if (!TakeMessage(state, *queue, Filter{}, true, false, start, &msg)) break;
    // Dispatch happens without the lock, because procedures re-enter the API. Any messages they
    // post are drained by this same loop.
    lock.unlock();
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++dispatched;
    lock.lock();
  }
  return dispatched;
}

void WaitForWork(Clock::time_point deadline) {
  State& state = GetState();
  Lock lock(state.mutex);
  std::shared_ptr<ThreadQueue> queue = CurrentQueueLocked(state);
  MSG msg;
  // Returns at once when work is ready, so work that arrived after the last pump is not slept
  // past.
  if (!queue->tasks.empty() || TakeMessage(state, *queue, Filter{}, false, false, Clock::now(), &msg)) return;
  Clock::time_point until = deadline;
  // Wakes at the earlier of the deadline and the next timer, or on any notify_all to this queue.
  if (auto due = NextTimerDue(state, *queue, Filter{})) until = std::min(until, *due);
  queue->wake.wait_until(lock, until);
}

}  // namespace detail
}  // namespace win32_standin
