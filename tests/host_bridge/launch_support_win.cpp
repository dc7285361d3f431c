/*
 * Launch support on Windows. The constructor stops the in-process simulator and registers the URL
 * scheme to start the simulator executable. The destructor asks a running simulator to quit, pumps
 * messages until it is gone, then unregisters the scheme.
 */
#include <windows.h>

#include "bridge_fixture.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/url_scheme.h"

namespace bridge_test {

// Opening "kelvo:" starts messenger_sim.exe, a process of its own, as it
// starts an installed messenger.
LaunchSupport::LaunchSupport(messenger_sim::Simulator* simulator) : simulator_(simulator) {
  simulator_->Stop();
  messenger_sim::RegisterUrlScheme(messenger_sim::SimulatorExecutablePath());
}

LaunchSupport::~LaunchSupport() {
  if (messenger_sim::ControlClient::FindSimulator() != nullptr) {
    messenger_sim::ControlClient control;
    control.Send("quit");
    PumpUntil([] { return messenger_sim::ControlClient::FindSimulator() == nullptr; });
  }
  messenger_sim::UnregisterUrlScheme();
}

bool LaunchSupport::PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction keeps the elapsed time correct even if the tick count wraps between
    // readings.
    if (GetTickCount() - start > 10000) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  return true;
}

}  // namespace bridge_test
