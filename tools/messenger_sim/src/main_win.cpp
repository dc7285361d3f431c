// messenger_sim.exe: the simulated messenger as a process of its own, as the
// "kelvo" URL scheme starts it.
//
//   messenger_sim.exe [kelvo://...] [--scenario FILE] [--record FILE]
//                     [--lifetime SECONDS] [--no-announce] [--windows ipc|main|both]
//                     [--key KEY] [--late-ms MS] [--interactive]
//
// Started with a "kelvo:" URL it announces itself to the library. It ends on
// a "quit" control line, on WM_CLOSE, or when its lifetime (60 s unless
// given) is over, so that a forgotten instance never lingers. With
// --interactive each selection opens a picker window and is answered when
// the window closes (picker.h).

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "messenger_sim/control_client.h"
#include "messenger_sim/simulator.h"

namespace {

struct Options {
  std::string url;
  std::string scenario;
  std::string record;
  std::string key;
  std::string windows;
  long lifetime_seconds = 60;
  long late_ms = -1;
  bool announce = true;
  bool interactive = false;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string number;
    if (arg == "--scenario") {
      if (!value(&options->scenario)) return false;
    } else if (arg == "--record") {
      if (!value(&options->record)) return false;
    } else if (arg == "--key") {
      if (!value(&options->key)) return false;
    } else if (arg == "--windows") {
      if (!value(&options->windows)) return false;
    } else if (arg == "--lifetime") {
      if (!value(&number)) return false;
      options->lifetime_seconds = std::strtol(number.c_str(), nullptr, 10);
    } else if (arg == "--late-ms") {
      if (!value(&number)) return false;
      options->late_ms = std::strtol(number.c_str(), nullptr, 10);
    } else if (arg == "--interactive") {
      options->interactive = true;
    } else if (arg == "--no-announce") {
      options->announce = false;
    } else if (arg.rfind("kelvo:", 0) == 0) {
      options->url = arg;
    } else {
      return false;
    }
  }
  return true;
}

bool Configure(const Options& options, messenger_sim::Simulator* simulator) {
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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "messenger_sim: bad arguments\n");
    return 2;
  }
  // One messenger per desktop: a second start asks the running one to
  // announce itself again, as an installed messenger forwards its URL.
  if (messenger_sim::ControlClient::FindSimulator() != nullptr) {
    if (options.announce && !options.url.empty()) messenger_sim::ControlClient().Send("announce-now");
    return 0;
  }

  messenger_sim::Simulator simulator;
  bool running = true;
  simulator.set_quit_handler([&running] { running = false; });
  if (!Configure(options, &simulator)) return 2;
  if (!simulator.Start()) {
    std::fprintf(stderr, "messenger_sim: cannot create its windows\n");
    return 1;
  }
  if (simulator.announce()) simulator.Announce();

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.lifetime_seconds);
  while (running && std::chrono::steady_clock::now() < end) {
    std::chrono::steady_clock::time_point wake = end;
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
  return 0;
}
