/*
 * Parses the simulator's arguments into a CommandLine, turns RunOptions back into arguments, and
 * builds the command that the kelvo URL scheme launches. ParseCommandLine accepts at most one
 * command, gathers run options and at most one kelvo: URL, and then checks which of these extras
 * the chosen command allows. RunArguments writes only the options that differ from a default
 * RunOptions, in a form ParseCommandLine reads back. SchemeCommand quotes them after the
 * executable and adds "%1" for the launched URL.
 */
#include "messenger_sim/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace messenger_sim {
namespace {

// Accepts only a whole base-10 number at or above minimum. "12" passes, while "12s", "" and an
// out-of-range value (errno set) fail. On failure *value is left untouched.
bool ParseLong(const std::string& text, long minimum, long* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0' || parsed < minimum) return false;
  *value = parsed;
  return true;
}

// Always returns false, so callers can write return Fail(...) in one step. A null error just drops
// the reason.
bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// Quotes `arg` as CommandLineToArgvW reads it back: backslashes are literal
// except before a quote, where they are doubled.
std::string Quote(const std::string& arg) {
  // An argument with no space, tab or quote is passed bare. An empty one is still quoted as "" so
  // that it is not lost when the line is split.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A run of backslashes before a quote is doubled, and one more backslash escapes the quote
    // itself: a\"b becomes "a\\\"b".
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help" || arg == "/?"; }

}  // namespace

// On success *out is replaced as a whole. On failure *out is left as it was, and error (if not
// null) gets the reason.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  // Asking for help wins over everything else on the line, mistakes included.
  for (const auto& arg : args) {
    if (IsHelp(arg)) {
      *out = CommandLine();
      out->command = Command::kHelp;
      return true;
    }
  }
  CommandLine line;
  bool run_options = false;  // any option of a run given
  bool command_given = false;
  // Refuses a second command, so --register-url-scheme --quit-running fails instead of the later
  // command silently winning.
  auto set_command = [&](Command command) {
    if (command_given) return false;
    command_given = true;
    line.command = command;
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The value of an option that takes one.
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) return false;
      *into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--session-key-for") {
      if (!set_command(Command::kSessionKeyFor)) return Fail(error, "one command at a time: " + arg);
      if (!value(&line.key_code) || line.key_code.empty()) return Fail(error, "--session-key-for needs a key code");
    } else if (arg == "--register-url-scheme") {
      if (!set_command(Command::kRegisterUrlScheme)) return Fail(error, "one command at a time: " + arg);
    } else if (arg == "--unregister-url-scheme") {
      if (!set_command(Command::kUnregisterUrlScheme)) return Fail(error, "one command at a time: " + arg);
    } else if (arg == "--quit-running") {
      if (!set_command(Command::kQuitRunning)) return Fail(error, "one command at a time: " + arg);
    } else if (arg == "--scenario" || arg == "--record" || arg == "--key" || arg == "--windows") {
      // Points into the field the option fills, so one branch serves four options. Repeating an
      // option overwrites its earlier value.
      std::string* into = arg == "--scenario" ? &line.run.scenario
                          : arg == "--record" ? &line.run.record
                          : arg == "--key"    ? &line.run.key
                                              : &line.run.windows;
      if (!value(into) || into->empty()) return Fail(error, arg + " needs a value");
      // Only these three words are accepted; any other value fails here, before it reaches the
      // simulator.
      if (into == &line.run.windows && *into != "ipc" && *into != "main" && *into != "both") {
        return Fail(error, "--windows takes ipc, main or both");
      }
      // Marks that a run option was given, so the checks below can refuse it for commands that
      // take none.
      run_options = true;
    } else if (arg == "--lifetime") {
      if (!value(&text) || !ParseLong(text, 0, &line.run.lifetime_seconds)) {
        return Fail(error, "--lifetime needs a number of seconds (0: no limit)");
      }
      run_options = true;
    } else if (arg == "--late-ms") {
      if (!value(&text) || !ParseLong(text, 0, &line.run.late_ms)) {
        return Fail(error, "--late-ms needs a number of milliseconds");
      }
      run_options = true;
    } else if (arg == "--interactive") {
      line.run.interactive = true;
      run_options = true;
    } else if (arg == "--no-announce") {
      line.run.announce = false;
      run_options = true;
    } else if (arg.rfind("kelvo:", 0) == 0) {
      if (!line.run.url.empty()) return Fail(error, "one URL at a time");
      line.run.url = arg;
    } else {
      return Fail(error, "unknown argument: " + arg);
    }
  }
  // Checks the extras each command allows, after the whole line is read, so the order of arguments
  // does not matter.
  switch (line.command) {
    case Command::kRun:
    case Command::kHelp:
      break;
    case Command::kRegisterUrlScheme:
      // The scheme's command takes the run options; the URL comes with each launch.
      if (!line.run.url.empty()) return Fail(error, "--register-url-scheme takes no URL");
      break;
    case Command::kSessionKeyFor:
    case Command::kUnregisterUrlScheme:
    case Command::kQuitRunning:
      if (run_options || !line.run.url.empty()) return Fail(error, "this command takes no other arguments");
      break;
  }
  *out = line;
  return true;
}

// Empty strings and unchanged numbers are left out. --no-announce and --interactive appear only
// when set, so a run with only defaults gives an empty list.
std::vector<std::string> RunArguments(const RunOptions& options) {
  const RunOptions defaults;
  std::vector<std::string> args;
  if (!options.scenario.empty()) args.insert(args.end(), {"--scenario", options.scenario});
  if (!options.record.empty()) args.insert(args.end(), {"--record", options.record});
  if (!options.key.empty()) args.insert(args.end(), {"--key", options.key});
  if (!options.windows.empty()) args.insert(args.end(), {"--windows", options.windows});
  // Compared with a default-constructed RunOptions rather than fixed numbers, so only values the
  // user changed are written out.
  if (options.lifetime_seconds != defaults.lifetime_seconds) {
    args.insert(args.end(), {"--lifetime", std::to_string(options.lifetime_seconds)});
  }
  if (options.late_ms != defaults.late_ms) args.insert(args.end(), {"--late-ms", std::to_string(options.late_ms)});
  if (!options.announce) args.push_back("--no-announce");
  if (options.interactive) args.push_back("--interactive");
  return args;
}

std::string SchemeCommand(const std::string& executable, const RunOptions& options) {
  // The executable is always quoted: the shell splits an unquoted path at its first space.
  std::string command = "\"" + executable + "\"";
  for (const auto& arg : RunArguments(options)) command += " " + Quote(arg);
  // %1 is quoted so a URL containing spaces arrives as one argument, which ParseCommandLine then
  // takes by its kelvo: prefix.
  return command + " \"%1\"";
}

std::string HelpText() {
  return R"(messenger_sim: a simulated messenger, to develop and test a host of kelvo_sdk without the real one

usage:
  messenger_sim [kelvo://...] [RUN OPTIONS]     be the messenger until told to quit or its lifetime ends
  messenger_sim --register-url-scheme [RUN OPTIONS]
                                                make kelvo: URLs start this executable (HKCR\kelvo);
                                                the run options given go into the scheme's command
  messenger_sim --unregister-url-scheme         remove HKCR\kelvo
  messenger_sim --quit-running                  ask the running simulator to quit, and wait until it has
  messenger_sim --session-key-for KEY_CODE      print the session key the simulator accepts for KEY_CODE
  messenger_sim -h | --help | /?                this text

run options:
  kelvo://...              started by the URL scheme: announce itself to the library after start-up
  --scenario FILE          apply the scenario lines of FILE (errors, delays, contacts, keys, ...)
  --record FILE            append every envelope received and sent to FILE, one JSON line each
  --lifetime SECONDS       end after SECONDS (default 60; 0: only when told to quit)
  --no-announce            do not announce itself, even when started with a URL
  --windows ipc|main|both  which of its windows exist (default both)
  --key KEY                trust KEY as a session key
  --late-ms MS             delay of answers a scenario makes late (default 200)
  --interactive            a picker window for each selection; a person chooses (needs a display)

The session key: the messenger hands the host a key code, and the host turns it into a session key
with its own service. The simulator trusts a stand-in derivation of its own instead, which
--session-key-for prints. It is a developer aid for this simulator only: a real host gets its
session key from its own service.

Its own codes, in the envelope's error_code: 630002 session key not accepted, 40010 selection
cancelled (picker), 40004 unknown command, 40000 content of a plain request is no JSON object.

exit status: 0 done, 1 failed, 2 bad arguments, 3 --quit-running found no simulator running
)";
}

}  // namespace messenger_sim
