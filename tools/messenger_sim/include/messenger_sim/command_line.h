#pragma once

// messenger_sim.exe's command line: what it is asked to do, its run options,
// its help text and exit statuses. Platform-neutral, so that the native
// build tests it too; the executable (main_win.cpp) acts on it.

#include <string>
#include <vector>

namespace messenger_sim {

enum class Command {
  kRun,                  // be the messenger (the default)
  kHelp,                 // -h, --help, /?
  kSessionKeyFor,        // print the session key it accepts for a key code
  kRegisterUrlScheme,    // make "kelvo:" URLs start this executable
  kUnregisterUrlScheme,  // remove the scheme
  kQuitRunning,          // ask the running simulator to quit
};

struct RunOptions {
  std::string url;  // the "kelvo:" URL it was started with
  std::string scenario;
  std::string record;
  std::string key;
  std::string windows;
  long lifetime_seconds = 60;  // 0: until told to quit
  long late_ms = -1;           // -1: the simulator's default
  bool announce = true;
  bool interactive = false;
};

struct CommandLine {
  Command command = Command::kRun;
  RunOptions run;
  std::string key_code;  // of kSessionKeyFor
};

// Exit statuses of messenger_sim.exe.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitNoneRunning = 3;  // --quit-running found no simulator

// Reads the arguments (without the program name). False, with the reason in
// `error`, for an option it does not know, a missing or malformed value, two
// commands, or run options given to a command that takes none.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

// The run options as arguments again, defaults left out; the URL is not
// among them.
std::vector<std::string> RunArguments(const RunOptions& options);

// The command line that the "kelvo" scheme runs: the executable, the run
// options, and the URL as "%1", each quoted where it has to be.
std::string SchemeCommand(const std::string& executable, const RunOptions& options);

std::string HelpText();

}  // namespace messenger_sim
