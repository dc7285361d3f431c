/*
 * Keeps its state behind a pointer. Destroying the runner ends any messenger it started and
 * removes the kelvo scheme.
 */
#include "messenger_sim/messenger_runner.h"

#include "messenger_runner_state.h"

namespace messenger_sim {

MessengerRunner::MessengerRunner(MessengerSetup setup) : state_(std::make_unique<State>()) {
  state_->setup = std::move(setup);
}

MessengerRunner::~MessengerRunner() {
  End();
  UnregisterScheme();
}

}  // namespace messenger_sim
