#include <chrono>

#include <win32_standin/control.h>

#include "bridge_fixture.h"
#include "messenger_sim/url_scheme.h"

namespace bridge_test {

// Opening "kelvo:" starts the in-process simulator on the next pump.
LaunchSupport::LaunchSupport(messenger_sim::Simulator* simulator) : simulator_(simulator) {
  simulator_->Stop();
  messenger_sim::InstallUrlHandler(simulator_);
}

LaunchSupport::~LaunchSupport() { messenger_sim::RemoveUrlHandler(); }

bool LaunchSupport::PumpUntil(const std::function<bool()>& done) {
  return win32_standin::PumpUntil(done, std::chrono::milliseconds(10000));
}

}  // namespace bridge_test
