/*
 * Dispatches this thread's pending window messages in bounded batches, and waits on a condition by
 * alternating pumping with short sleeps.
 */
#include "messenger_sim/pump.h"

#include <windows.h>

#include <algorithm>

namespace messenger_sim {

std::size_t PumpPending() {
  // Caps one batch, so a flood of posted messages cannot keep a caller from rechecking its
  // condition.
  constexpr std::size_t kMostAtOnce = 1000;
  std::size_t dispatched = 0;
  MSG message;
  while (dispatched < kMostAtOnce && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    ++dispatched;
  }
  return dispatched;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Checked before the deadline, so a condition that is already true returns true even with a zero
  // limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpPending();
    if (!done()) Sleep(1);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

void PumpOnce(std::chrono::milliseconds wait) {
  // Sleeps only when nothing was dispatched, and for at most 5 ms; a wait of 50 sleeps 5.
  if (PumpPending() == 0) Sleep(static_cast<DWORD>(std::min<long long>(wait.count(), 5)));
}

}  // namespace messenger_sim
