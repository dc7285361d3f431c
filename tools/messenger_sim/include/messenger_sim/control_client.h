#pragma once

// Sends control lines (the scenario language of README.md) to a running
// simulator, in this process or another, and receives its replies. Owns a
// message-only window of its own that the replies are sent to.

#include <windows.h>

#include <string>

#include "messenger_sim/copydata.h"

namespace messenger_sim {

class ControlClient {
 public:
  ControlClient();
  ~ControlClient();
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;

  // The messenger's IPC window, or null when no simulator runs.
  static HWND FindSimulator();

  // Applies `line` in the simulator; false when none runs or it refused the
  // line. `reply` (may be null) receives the answer or the reason.
  bool Send(const std::string& line, std::string* reply = nullptr);

 private:
  CopyDataWindow window_;
  bool replied_ = false;
  std::string reply_;
};

}  // namespace messenger_sim
