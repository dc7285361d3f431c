/*
 * Arms launching by registering the "kelvo:" scheme to a stub executable located beside the
 * simulator's executable; the simulator argument is ignored, and disarming unregisters the scheme.
 */
#include "launch_arming.h"

#include <string>

#include "messenger_sim/url_scheme.h"

namespace client_test {
namespace {

// kelvo_launch_stub.exe, beside the running test.
std::wstring StubPath() {
  std::wstring path = messenger_sim::SimulatorExecutablePath();
  const auto slash = path.find_last_of(L"\\/");
  // With no separator find_last_of gives npos, and npos + 1 wraps to 0, leaving just the stub's
  // file name.
  return path.substr(0, slash + 1) + L"kelvo_launch_stub.exe";
}

}  // namespace

void ArmLaunch(messenger_sim::Simulator*) { messenger_sim::RegisterUrlScheme(StubPath()); }

void DisarmLaunch() { messenger_sim::UnregisterUrlScheme(); }

}  // namespace client_test
