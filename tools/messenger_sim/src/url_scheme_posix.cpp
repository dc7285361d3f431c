#include "messenger_sim/url_scheme.h"

#include <win32_standin/control.h>

#include "messenger_sim/simulator.h"

namespace messenger_sim {

void InstallUrlHandler(Simulator* simulator) {
  // The handler keeps only the pointer, so the simulator must outlive the registration.
  win32_standin::RegisterUrlScheme("kelvo", [simulator](const std::string& url) { simulator->OnLaunch(url); });
}

void RemoveUrlHandler() { win32_standin::UnregisterUrlScheme("kelvo"); }

}  // namespace messenger_sim
