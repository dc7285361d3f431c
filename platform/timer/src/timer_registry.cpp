/*
 * Keeps every pending timeout in one mutex-guarded list and runs each one on either a real clock
 * or a manual clock. Real-time entries get a message-only window for their thread and a Windows
 * timer, and the resulting WM_TIMER reaches OnWindowTimer. Manual entries carry a due time that
 * only Advance compares with manual_now_. Entries are taken out under the lock, and callbacks run
 * only after it is released, so a callback may set or erase timeouts again.
 */
#include "timer_registry.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "timer_window.h"

namespace nrtimer {

TimerRegistry& TimerRegistry::Instance() {
  // Never destroyed: callbacks may still be released during process exit.
  static TimerRegistry* registry = new TimerRegistry();
  return *registry;
}

// Real-time entries also lose their Windows timer here, so a replaced or erased timeout cannot
// fire later. There is at most one entry per (callback, id), because SetTimeout always takes
// before it pushes.
TimerRegistry::Entry TimerRegistry::TakeLocked(INRTimerCallback* callback, unsigned int timer_id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.callback == callback && entry.timer_id == timer_id;
  });
  if (it == entries_.end()) return Entry{};
  Entry taken = *it;
  entries_.erase(it);
  if (!taken.manual && taken.hwnd) KillTimer(taken.hwnd, taken.window_timer);
  return taken;
}

HWND TimerRegistry::WindowForThreadLocked() {
  // operator[] inserts a null handle for a new thread. IsWindow catches a window destroyed since,
  // and a failed creation leaves null, so the next call tries again.
  HWND& hwnd = windows_[GetCurrentThreadId()];
  if (!hwnd || !IsWindow(hwnd)) hwnd = CreateTimerWindow();
  return hwnd;
}

void TimerRegistry::SetTimeout(unsigned int milliseconds, INRTimerCallback* callback, unsigned int timer_id) {
  if (!callback) return;
  // The priority is read and the reference taken before locking, because callback code may itself
  // call into the registry. AddRef also comes before the release of a replaced entry for the same
  // object, so its count cannot reach zero in between.
  const int priority = callback->GetTimerPriority();
  callback->AddRef();
  Entry replaced;
  bool scheduled = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    replaced = TakeLocked(callback, timer_id);
    Entry entry;
    entry.callback = callback;
    entry.timer_id = timer_id;
    entry.manual = manual_;
    entry.priority = priority;
    entry.sequence = next_sequence_++;
    if (manual_) {
      entry.due = manual_now_ + milliseconds;
      scheduled = true;
    } else if ((entry.hwnd = WindowForThreadLocked()) != nullptr) {
      // Ids come from one counter shared by all windows, so the (hwnd, id) match in OnWindowTimer
      // finds at most one entry.
      entry.window_timer = next_window_timer_++;
      scheduled = SetTimer(entry.hwnd, entry.window_timer, milliseconds, nullptr) != 0;
    }
    if (scheduled) entries_.push_back(entry);
  }
  if (replaced.callback) replaced.callback->Release();
  // Without a window there is no way to run the timeout: drop it at once.
  if (!scheduled) callback->Release();
}

void TimerRegistry::Erase(INRTimerCallback* callback, unsigned int timer_id) {
  Entry erased;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    erased = TakeLocked(callback, timer_id);
  }
  if (!erased.callback) return;
  erased.callback->OnTimerErased(erased.timer_id);
  erased.callback->Release();
}

void TimerRegistry::OnWindowTimer(HWND hwnd, UINT_PTR window_timer) {
  Entry fired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    KillTimer(hwnd, window_timer);  // one-shot, and a stale timer stops here too
    // If the entry was erased or replaced after WM_TIMER was queued, nothing matches and nothing
    // fires.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
      return !entry.manual && entry.hwnd == hwnd && entry.window_timer == window_timer;
    });
    if (it == entries_.end()) return;
    fired = *it;
    entries_.erase(it);
  }
  fired.callback->OnTimer(fired.timer_id);
  fired.callback->Release();
}

void TimerRegistry::UseManualClock(bool manual) {
  std::lock_guard<std::mutex> lock(mutex_);
  manual_ = manual;
}

bool TimerRegistry::IsManualClock() {
  std::lock_guard<std::mutex> lock(mutex_);
  return manual_;
}

bool TimerRegistry::TakeNextDueLocked(std::uint64_t limit, Entry* out) {
  auto next = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!it->manual || it->due > limit) continue;
    // Example: two entries due at 100 with priorities 5 and 1 compare as (100,-5,s) < (100,-1,s),
    // so priority 5 fires first. Equal priorities fall back to the lower sequence, which is the
    // one set earlier.
    if (next == entries_.end() || std::make_tuple(it->due, -it->priority, it->sequence) <
                                      std::make_tuple(next->due, -next->priority, next->sequence)) {
      next = it;
    }
  }
  if (next == entries_.end()) return false;
  *out = *next;
  entries_.erase(next);
  return true;
}

std::size_t TimerRegistry::Advance(unsigned int milliseconds) {
  std::size_t fired_count = 0;
  std::uint64_t target = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The target is fixed once. For Advance(100) from 0 with entries due at 30 and 80, where the
    // first callback sets 20 ms, timeouts fire at 30, 50 and 80; the clock ends at 100 and the
    // call returns 3.
    target = manual_now_ + milliseconds;
  }
  for (;;) {
    Entry fired;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!TakeNextDueLocked(target, &fired)) {
        manual_now_ = std::max(manual_now_, target);
        break;
      }
      // The clock stands at the due time while the callback runs, so a
      // timeout it sets counts from there.
      manual_now_ = std::max(manual_now_, fired.due);
    }
    fired.callback->OnTimer(fired.timer_id);
    fired.callback->Release();
    ++fired_count;
  }
  return fired_count;
}

std::vector<nrtimer_control::PendingTimeout> TimerRegistry::Pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<nrtimer_control::PendingTimeout> pending;
  for (const Entry& entry : entries_) pending.push_back({entry.callback, entry.timer_id, entry.manual});
  return pending;
}

void TimerRegistry::Reset() {
  std::vector<Entry> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap empties the list under the lock. Real-time timers are killed before unlocking, and
    // the releases run after it.
    dropped.swap(entries_);
    for (const Entry& entry : dropped) {
      if (!entry.manual && entry.hwnd) KillTimer(entry.hwnd, entry.window_timer);
    }
    manual_ = false;
    manual_now_ = 0;
  }
  for (const Entry& entry : dropped) entry.callback->Release();
}

}  // namespace nrtimer
