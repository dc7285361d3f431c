// messenger_sim.exe's command line, read the way the executable reads it,
// and the key its key helper prints: the worked example the kit's README
// and the integration guide quote.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "messenger_sim/auth_service.h"
#include "messenger_sim/command_line.h"

namespace messenger_sim {
namespace {

// One argument list with the expected outcome; command is compared only when ok is true, and why
// labels the trace.
struct ParseCase {
  std::vector<std::string> args;
  bool ok;
  Command command;
  const char* why;
};

// Help wins even after a bad or incomplete argument, while --session-key-for must stand alone with
// a non-empty code; register takes run options but no URL; unregister and quit take neither.
TEST(KitCommandLine, ReadsEveryCommandAndRefusesWhatItDoesNotTake) {
  const ParseCase kCases[] = {
      {{}, true, Command::kRun, "no arguments: be the messenger"},
      {{"kelvo://thirdapp?action=selectcontact"}, true, Command::kRun, "started by the scheme"},
      {{"--help"}, true, Command::kHelp, "--help"},
      {{"-h"}, true, Command::kHelp, "-h"},
      {{"/?"}, true, Command::kHelp, "the Windows way"},
      {{"--scenario", "x", "--bogus", "--help"}, true, Command::kHelp, "help wins over a bad argument"},
      {{"--session-key-for", "kc01"}, true, Command::kSessionKeyFor, "the key helper"},
      {{"--session-key-for"}, false, Command::kRun, "the key helper without a key code"},
      {{"--session-key-for", ""}, false, Command::kRun, "an empty key code"},
      {{"--session-key-for", "kc01", "--lifetime", "5"}, false, Command::kRun, "the key helper runs nothing"},
      {{"--register-url-scheme"}, true, Command::kRegisterUrlScheme, "register"},
      {{"--register-url-scheme", "--lifetime", "0", "--interactive"}, true, Command::kRegisterUrlScheme,
       "register with run options for the scheme's command"},
      {{"--register-url-scheme", "kelvo://x"}, false, Command::kRun, "the URL comes with each launch"},
      {{"--unregister-url-scheme"}, true, Command::kUnregisterUrlScheme, "unregister"},
      {{"--unregister-url-scheme", "--no-announce"}, false, Command::kRun, "unregister takes no run options"},
      {{"--quit-running"}, true, Command::kQuitRunning, "quit the running one"},
      {{"--quit-running", "kelvo://x"}, false, Command::kRun, "quit takes no URL"},
      {{"--quit-running", "--register-url-scheme"}, false, Command::kRun, "two commands"},
      {{"--lifetime", "0"}, true, Command::kRun, "no lifetime limit"},
      {{"--lifetime", "-1"}, false, Command::kRun, "a negative lifetime"},
      {{"--lifetime", "10s"}, false, Command::kRun, "a lifetime with a unit"},
      {{"--lifetime"}, false, Command::kRun, "a lifetime without a value"},
      {{"--late-ms", "x"}, false, Command::kRun, "late-ms not a number"},
      {{"--windows", "ipc"}, true, Command::kRun, "windows ipc"},
      {{"--windows", "all"}, false, Command::kRun, "windows takes ipc, main or both"},
      {{"--scenario"}, false, Command::kRun, "a scenario without a file"},
      {{"kelvo://a", "kelvo://b"}, false, Command::kRun, "two URLs"},
      {{"--bogus"}, false, Command::kRun, "an unknown option"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    CommandLine line;
    std::string error;
    // The parser's error text is printed when the accept or refuse outcome differs from the table.
    ASSERT_EQ(ParseCommandLine(c.args, &line, &error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(line.command, c.command);
    } else {
      // For a refusal, command is not checked; only a non-empty explanation is required.
      EXPECT_FALSE(error.empty()) << "a refusal says why";
    }
  }
}

// One call sets every run option to a non-default value, and each must come back in line.run.
TEST(KitCommandLine, KeepsTheValuesItWasGiven) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"kelvo://thirdapp", "--scenario", "s.txt", "--record", "r.jsonl", "--key", "K",
                                "--windows", "main", "--lifetime", "0", "--late-ms", "500", "--no-announce",
                                "--interactive"},
                               &line, &error))
      << error;
  EXPECT_EQ(line.run.url, "kelvo://thirdapp");
  EXPECT_EQ(line.run.scenario, "s.txt");
  EXPECT_EQ(line.run.record, "r.jsonl");
  EXPECT_EQ(line.run.key, "K");
  EXPECT_EQ(line.run.windows, "main");
  EXPECT_EQ(line.run.lifetime_seconds, 0);
  EXPECT_EQ(line.run.late_ms, 500);
  EXPECT_FALSE(line.run.announce);
  EXPECT_TRUE(line.run.interactive);

  // The same line object is reused; this second parse must fill key_code for the key helper.
  ASSERT_TRUE(ParseCommandLine({"--session-key-for", "kc41bce085e6cd913c"}, &line, &error));
  EXPECT_EQ(line.key_code, "kc41bce085e6cd913c");
}

// RunArguments and ParseCommandLine must be inverses: the arguments written for a set of options
// parse back to the same options.
TEST(KitCommandLine, RunArgumentsReadBackToTheSameOptions) {
  RunOptions options;
  options.scenario = "C:\\kit files\\slow.scenario";
  options.record = "rec.jsonl";
  options.windows = "ipc";
  options.lifetime_seconds = 0;
  options.late_ms = 250;
  options.announce = false;
  options.interactive = true;
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(RunArguments(options), &line, &error)) << error;
  EXPECT_EQ(line.command, Command::kRun);
  EXPECT_EQ(line.run.scenario, options.scenario);
  EXPECT_EQ(line.run.record, options.record);
  EXPECT_EQ(line.run.windows, options.windows);
  EXPECT_EQ(line.run.lifetime_seconds, 0);
  EXPECT_EQ(line.run.late_ms, 250);
  EXPECT_FALSE(line.run.announce);
  EXPECT_TRUE(line.run.interactive);
  // Options left at their defaults produce no arguments at all.
  EXPECT_TRUE(RunArguments(RunOptions()).empty()) << "defaults are left out";
}

TEST(KitCommandLine, SchemeCommandQuotesWhatTheShellWouldSplit) {
  struct Case {
    RunOptions options;
    const char* want;
    const char* why;
  };
  RunOptions plain;
  RunOptions spaced;
  spaced.scenario = "C:\\my kit\\a.scenario";
  // Writing lifetime 0 into the command shows that 0 is not RunOptions' default lifetime.
  spaced.lifetime_seconds = 0;
  RunOptions trailing;
  trailing.record = "C:\\rec dir\\";
  // Each expected command quotes the executable and ends with a quoted "%1"; options come between
  // them in the order scenario, lifetime, record.
  const Case kCases[] = {
      {plain, R"("C:\kit tools\messenger_sim.exe" "%1")", "the registration the kit documents"},
      {spaced, R"("C:\kit tools\messenger_sim.exe" --scenario "C:\my kit\a.scenario" --lifetime 0 "%1")",
       "a path with a space is quoted"},
      {trailing, R"("C:\kit tools\messenger_sim.exe" --record "C:\rec dir\\" "%1")",
       "a trailing backslash is doubled so that it does not escape the quote"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SchemeCommand("C:\\kit tools\\messenger_sim.exe", c.options), c.want);
  }
}

TEST(KitCommandLine, HelpNamesEveryOptionAndCode) {
  // Each entry is a plain substring search, so the last one requires that the sentence break onto
  // a new line exactly after "its".
  const std::string help = HelpText();
  for (const char* word :
       {"--help", "-h", "/?", "--register-url-scheme", "--unregister-url-scheme", "--quit-running",
        "--session-key-for", "--scenario", "--record", "--lifetime", "--no-announce", "--windows", "--key",
        "--late-ms", "--interactive", "kelvo://", "630002", "40010", "40004", "40000",
        "a real host gets its\nsession key from its own service"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

// The worked example of the kit's README and docs/integration.md: the key
// code the simulator gives app "app-kv", login "ou-alice", and the session
// key it accepts for it. Hosts built against the kit rely on these values.
TEST(KitKeyHelper, WorkedExample) {
  // The test pins exact outputs: the key code derived from the app id and login, and the session
  // key derived either from that code or directly from the pair, which must match.
  const std::string code = AuthService::KeyCodeFor("app-kv", "ou-alice");
  EXPECT_EQ(code, "kc41bce085e6cd913c");
  EXPECT_EQ(AuthService::SessionKeyFor(code), "08e038158f0ab454da5990fec209bf97");
  EXPECT_EQ(AuthService::SessionKeyFor("app-kv", "ou-alice"), "08e038158f0ab454da5990fec209bf97");
}

}  // namespace
}  // namespace messenger_sim
