/*
 * Plays the messenger's process inside the test process. A file-scope Simulator stands for the
 * running messenger: the "kelvo" URL handler that RegisterScheme installs creates it, and Kill or
 * End destroy it. A launch while one has started only makes it announce again. Running means a
 * window of the messenger's IPC class exists.
 */
#include <windows.h>
#include <win32_standin/control.h>

#include <memory>

#include "messenger_sim/simulator.h"
#include "support/messenger_process.h"

namespace reliability {
namespace {

// The running "process": its whole state goes when it is killed.
std::unique_ptr<messenger_sim::Simulator> g_messenger;

}  // namespace

MessengerProcess::MessengerProcess() = default;

MessengerProcess::~MessengerProcess() {
  End();
  UnregisterScheme();
}

bool MessengerProcess::RegisterScheme() {
  win32_standin::RegisterUrlScheme("kelvo", [](const std::string& url) {
    // A Simulator that exists but has not started is replaced by a new one, not asked to announce.
    if (g_messenger != nullptr && g_messenger->started()) {
      g_messenger->Announce();  // a second start asks the running one to announce
      return;
    }
    g_messenger = std::make_unique<messenger_sim::Simulator>();
    g_messenger->OnLaunch(url);
  });
  return true;
}

bool MessengerProcess::UnregisterScheme() {
  win32_standin::UnregisterUrlScheme("kelvo");
  return true;
}

bool MessengerProcess::IsRunning() const { return FindWindowW(L"Norvane.Kelvo.IPC-Kelvo", nullptr) != nullptr; }

bool MessengerProcess::Script(const std::string& line) {
  // Fails when no messenger exists, so a script sent after Kill returns false.
  return g_messenger != nullptr && g_messenger->Apply(line, nullptr);
}

bool MessengerProcess::Kill() {
  g_messenger.reset();
  return true;
}

void MessengerProcess::End() { g_messenger.reset(); }

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return win32_standin::PumpUntil(done, limit);
}

}  // namespace reliability
