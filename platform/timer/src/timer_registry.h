#pragma once

// Pending timeouts of the service. Each holds one reference on its callback
// from SetTimeout until it fires or is erased; callbacks are always called,
// and references dropped, with the registry's lock released.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "nrtimer/nr_timer.h"
#include "nrtimer/nr_timer_control.h"

namespace nrtimer {

class TimerRegistry {
 public:
  static TimerRegistry& Instance();

  void SetTimeout(unsigned int milliseconds, INRTimerCallback* callback, unsigned int timer_id);
  void Erase(INRTimerCallback* callback, unsigned int timer_id);
  void OnWindowTimer(HWND hwnd, UINT_PTR window_timer);

  void UseManualClock(bool manual);
  bool IsManualClock();
  std::size_t Advance(unsigned int milliseconds);
  std::vector<nrtimer_control::PendingTimeout> Pending();
  void Reset();

 private:
  struct Entry {
    INRTimerCallback* callback = nullptr;
    unsigned int timer_id = 0;
    bool manual = false;
    std::uint64_t due = 0;  // manual clock only
    int priority = 0;
    std::uint64_t sequence = 0;
    HWND hwnd = nullptr;  // real time only
    UINT_PTR window_timer = 0;
  };

  // Removes the entry for (callback, id) if any; returns it (callback null
  // when there was none). Caller holds the lock.
  Entry TakeLocked(INRTimerCallback* callback, unsigned int timer_id);
  // The calling thread's timer window, made on first need.
  HWND WindowForThreadLocked();
  // Picks the manual timeout that fires next by `limit`, if any.
  bool TakeNextDueLocked(std::uint64_t limit, Entry* out);

  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::map<DWORD, HWND> windows_;
  bool manual_ = false;
  std::uint64_t manual_now_ = 0;
  std::uint64_t next_sequence_ = 1;
  UINT_PTR next_window_timer_ = 1;
};

}  // namespace nrtimer
