// host_demo: a meeting-application host in miniature. It loads kelvo_sdk,
// plays the host's part against the messenger simulator and the stand-ins,
// and prints every step with what came back.
//
//   host_demo [--messenger-down] [--scenario FILE] [--record FILE] [--verbose] [--interactive]
//
// Exit status: 0 when every step gave what it should, 1 when one did not,
// 2 for bad arguments or a demo that could not be set up.

#include <cstdio>
#include <string>

#include "demo.h"
#include "scenario.h"

namespace {

constexpr char kUsage[] =
    "usage: host_demo [--messenger-down] [--scenario FILE] [--record FILE] [--verbose] [--interactive]\n"
    "\n"
    "--messenger-down  start without the messenger: the library launches it through\n"
    "                  the \"kelvo\" URL scheme and repeats the operation when it is up\n"
    "--scenario FILE   a simulator scenario; \"#!\" lines say what each step should give\n"
    "                  (see tools/host_demo/README.md)\n"
    "--record FILE     the simulator writes every envelope to FILE (for kvtrace)\n"
    "--verbose         also print the library's log lines\n"
    "--interactive     the messenger opens a picker window for each selection and\n"
    "                  answers when it closes (Windows build, on a display)\n";

bool Parse(int argc, char** argv, host_demo::DemoOptions* options, bool* messenger_down, std::string* scenario) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--messenger-down") {
      *messenger_down = true;
    } else if (arg == "--scenario" && i + 1 < argc) {
      *scenario = argv[++i];
    } else if (arg == "--record" && i + 1 < argc) {
      options->record_path = argv[++i];
    } else if (arg == "--verbose") {
      options->verbose = true;
    } else if (arg == "--interactive") {
      options->interactive = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  host_demo::DemoOptions options;
  bool messenger_down = false;
  std::string scenario_path;
  if (!Parse(argc, argv, &options, &messenger_down, &scenario_path)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!scenario_path.empty()) {
    std::string error;
    if (!host_demo::LoadDemoScenario(scenario_path, &options.scenario, &error)) {
      std::fprintf(stderr, "host_demo: %s: %s\n", scenario_path.c_str(), error.c_str());
      return 2;
    }
  }
  if (messenger_down) options.scenario.messenger_down = true;
  // The simulator appends; each demo run starts its recording afresh.
  if (!options.record_path.empty()) {
    std::FILE* file = std::fopen(options.record_path.c_str(), "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "host_demo: cannot write %s\n", options.record_path.c_str());
      return 2;
    }
    std::fclose(file);
  }
  host_demo::Demo demo(std::move(options));
  return demo.Run();
}
