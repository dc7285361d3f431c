/*
 * Holds a win32_standin ScopedProcess for kSimulatorProcessId for as long as the ProcessScope
 * lives.
 */
#include "process_scope.h"

#include <win32_standin/control.h>

#include "messenger_sim/simulator.h"

namespace messenger_sim {

struct ProcessScopeState {
  win32_standin::ScopedProcess process{kSimulatorProcessId};
};

ProcessScope::ProcessScope() : state_(std::make_unique<ProcessScopeState>()) {}
ProcessScope::~ProcessScope() = default;

}  // namespace messenger_sim
