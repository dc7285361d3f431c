#pragma once

// The one message pump of tests, tools and benchmarks. Replies, launches,
// announcements and timers all arrive while the waiting thread pumps its
// messages; PeekMessageW serves on real Win32 and on the in-process window
// system alike (which runs launch handlers and due timers inside the peek).

#include <chrono>
#include <cstddef>
#include <functional>

namespace messenger_sim {

// Dispatches what is queued for this thread now; returns how many messages.
// Bounded: a message that keeps posting itself cannot hold the caller.
std::size_t PumpPending();
// Dispatches until done() holds or `limit` passes; returns done().
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
// Dispatches for `duration` whatever comes (to see that nothing does).
void PumpFor(std::chrono::milliseconds duration);
// Dispatches what is queued; with nothing queued, waits a little (at most `wait`).
void PumpOnce(std::chrono::milliseconds wait);

}  // namespace messenger_sim
