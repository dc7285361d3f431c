#pragma once

// What a MessengerRunner keeps: its setup, and on the in-process window
// system the messenger itself (on Windows it is another process).

#include <memory>

#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/simulator.h"

namespace messenger_sim {

struct MessengerRunner::State {
  MessengerSetup setup;
#if !defined(_WIN32)
  std::unique_ptr<Simulator> messenger;
  // A fresh messenger with the setup applied, as a new process starts.
  void StartNew();
#endif
};

}  // namespace messenger_sim
