#pragma once

// While alive, windows the simulator creates belong to its own process. On
// Windows the simulator's windows simply belong to the process it runs in.

#include <memory>

namespace messenger_sim {

struct ProcessScopeState;

class ProcessScope {
 public:
  ProcessScope();
  ~ProcessScope();
  ProcessScope(const ProcessScope&) = delete;
  ProcessScope& operator=(const ProcessScope&) = delete;

 private:
  std::unique_ptr<ProcessScopeState> state_;
};

}  // namespace messenger_sim
