#include <string>

#include "messenger_sim/url_scheme.h"
#include "support/url_scheme.h"

namespace reliability {

bool UnregisterKelvoScheme() { return messenger_sim::UnregisterUrlScheme(); }

bool ArmKelvoSchemeThatStartsNothing() {
  // kelvo_launch_stub.exe, beside the running test: a process that ends at once.
  std::wstring path = messenger_sim::SimulatorExecutablePath();
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"kelvo_launch_stub.exe";
  return messenger_sim::RegisterUrlScheme(path);
}

}  // namespace reliability
