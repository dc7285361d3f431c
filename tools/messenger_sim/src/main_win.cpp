// messenger_sim.exe: the simulated messenger as a process of its own, as the
// "kelvo" URL scheme starts it, and the developer kit's commands around it
// (command_line.h; --help lists them).
//
// Started with a "kelvo:" URL it announces itself to the library. It ends on
// a "quit" control line (--quit-running sends one), on WM_CLOSE, or when its
// lifetime (60 s unless given; 0: none) is over, so that a forgotten
// instance never lingers. With --interactive each selection opens a picker
// window and is answered when the window closes (picker.h).

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kit_commands.h"
#include "messenger_sim/command_line.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/simulator.h"

namespace {

using messenger_sim::RunOptions;

bool Configure(const RunOptions& options, messenger_sim::Simulator* simulator) {
  std::string why;
  if (!options.record.empty() && !simulator->Apply("record " + options.record, &why)) return false;
  if (!options.key.empty()) simulator->TrustSessionKey(options.key);
  if (!options.windows.empty() && !simulator->Apply("windows " + options.windows, &why)) return false;
  if (options.late_ms >= 0) simulator->set_late_delay(std::chrono::milliseconds(options.late_ms));
  simulator->set_announce(options.announce && !options.url.empty());
  if (options.interactive && !simulator->Apply("picker on", &why)) return false;
  if (!options.scenario.empty() && !simulator->LoadScenario(options.scenario, &why)) {
    std::fprintf(stderr, "messenger_sim: %s\n", why.c_str());
    return false;
  }
  return true;
}

// Milliseconds until `when`, at least 0 and at most `cap`.
DWORD MillisecondsUntil(std::chrono::steady_clock::time_point when, DWORD cap) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() < cap ? static_cast<DWORD>(left.count()) : cap;
}

int Run(const RunOptions& options) {
  // One messenger per desktop: a second start asks the running one to
  // announce itself again, as an installed messenger forwards its URL.
  if (messenger_sim::ControlClient::FindSimulator() != nullptr) {
    if (options.announce && !options.url.empty()) messenger_sim::ControlClient().Send("announce-now");
    return messenger_sim::kExitOk;
  }

  messenger_sim::Simulator simulator;
  bool running = true;
  simulator.set_quit_handler([&running] { running = false; });
  if (!Configure(options, &simulator)) return messenger_sim::kExitBadArguments;
  if (!simulator.Start()) {
    std::fprintf(stderr, "messenger_sim: cannot create its windows\n");
    return messenger_sim::kExitFailed;
  }
  if (simulator.announce()) simulator.Announce();

  const bool forever = options.lifetime_seconds == 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.lifetime_seconds);
  while (running && (forever || std::chrono::steady_clock::now() < end)) {
    auto wake = forever ? std::chrono::steady_clock::now() + std::chrono::seconds(1) : end;
    std::chrono::steady_clock::time_point due;
    if (simulator.NextDue(&due) && due < wake) wake = due;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, MillisecondsUntil(wake, 1000), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) running = false;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    simulator.FlushDue();
  }
  simulator.Stop();
  return messenger_sim::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  using messenger_sim::Command;
  messenger_sim::CommandLine line;
  std::string error;
  const bool parsed = messenger_sim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &line, &error);
  if (!parsed || line.command != Command::kRun) messenger_sim::UseParentConsoleIfNone();
  if (!parsed) {
    std::fprintf(stderr, "messenger_sim: %s (--help lists the options)\n", error.c_str());
    return messenger_sim::kExitBadArguments;
  }
  switch (line.command) {
    case Command::kHelp:
      return messenger_sim::PrintHelp();
    case Command::kSessionKeyFor:
      return messenger_sim::PrintSessionKeyFor(line.key_code);
    case Command::kRegisterUrlScheme:
      return messenger_sim::RegisterUrlSchemeForThisExecutable(line.run);
    case Command::kUnregisterUrlScheme:
      return messenger_sim::UnregisterUrlSchemeCommand();
    case Command::kQuitRunning:
      return messenger_sim::QuitRunningSimulator();
    case Command::kRun:
      break;
  }
  return Run(line.run);
}
