#include "kelvo_sdk/log/log_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "kelvo_sdk/log/redact.h"
#include "quorvin_standin/host_control.h"

namespace {

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { host_control::Reset(); }
  void TearDown() override { host_control::Reset(); }
};

// Counts evaluations of a log operand, showing whether the stream expression ran at all.
int g_evaluations = 0;
std::string Counted(const char* text) {
  ++g_evaluations;
  return text;
}

// For example, host 5 with a line at 6 prints nothing and never calls Counted, while host 6 prints
// one line and calls it once; in every case the level is queried exactly once.
TEST_F(LogWriterTest, GatedByTheHostLevelWithoutEvaluatingOperands) {
  struct Case {
    int host_level;
    int line_level;
    bool printed;
    const char* why;
  };
  const Case kCases[] = {
      {0, 1, false, "level 0 lets nothing through"},
      {0, 6, false, "level 0 lets nothing through"},
      {5, 6, false, "a level-6 line needs 6"},
      {6, 6, true, "a level-6 line at 6"},
      {9, 6, true, "a higher host level lets more through"},
      {1, 1, true, "a level-1 line at 1"},
      {2, 3, false, "a level-3 line at 2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    host_control::Reset();
    host_control::SetLogLevel(c.host_level);
    g_evaluations = 0;
    KV_LOG(c.line_level, "Test::Gate") << Counted("piece");
    EXPECT_EQ(host_control::LogLines().size(), c.printed ? 1u : 0u);
    EXPECT_EQ(g_evaluations, c.printed ? 1 : 0);
    // A suppressed line costs exactly one level query.
    EXPECT_EQ(host_control::GetLogLevelCalls(), 1);
  }
}

TEST_F(LogWriterTest, OneCallPerStatementWithTheBareConcatenation) {
  host_control::SetLogLevel(6);
  const std::string text = "std::string";
  // The KV_LOG statement starts on the next line, and the sink must receive that line number.
  const int line = __LINE__ + 1;
  KV_LOG(6, "KelvoSDKInstance::FetchSession") << "text " << text << ' ' << -12 << ' ' << 7u << ' '
                                               << std::numeric_limits<std::int64_t>::min() << ' '
                                               << std::numeric_limits<std::uint64_t>::max();
  const auto lines = host_control::LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message,
            "text std::string -12 7 -9223372036854775808 18446744073709551615");
  EXPECT_EQ(lines[0].tag, "");
  EXPECT_EQ(lines[0].function, "KelvoSDKInstance::FetchSession");
  EXPECT_EQ(lines[0].file, __FILE__);
  EXPECT_EQ(lines[0].line, line);
  EXPECT_EQ(lines[0].level, 6);
}

// Only the true pass logs. The else must still bind to this if, so KV_LOG has to expand to a
// single statement that does not capture the else.
TEST_F(LogWriterTest, FitsAnUnbracedIfElse) {
  host_control::SetLogLevel(6);
  bool else_ran = false;
  for (bool condition : {true, false}) {
    if (condition)
      KV_LOG(6, "Test::Branch") << "then";
    else
      else_ran = true;
  }
  ASSERT_EQ(host_control::LogLines().size(), 1u);
  EXPECT_TRUE(else_ran);
}

// A null sink drops the text. A throwing sink is called once, and its exception does not leave the
// writer's scope, so the test goes on.
TEST_F(LogWriterTest, WriterWithoutSinkDiscardsAndAThrowingSinkIsContained) {
  { kelvo::logging::LogWriter writer(6, "f", 1, "F", nullptr); writer.stream() << "lost"; }
  int calls = 0;
  {
    kelvo::logging::LogWriter writer(6, "f", 1, "F", [&](const char*, const char*, int, const char*, int,
                                           const std::string&) {
      ++calls;
      throw std::runtime_error("host log failed");
    });
    writer.stream() << "x";
  }
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(host_control::LogLines().empty());
}

TEST_F(LogWriterTest, WriterHandsItsFieldsToTheSinkOnce) {
  std::string got;
  int calls = 0;
  {
    kelvo::logging::LogWriter writer(3, "/a/b.cpp", 44, "A::B", [&](const char* tag, const char* file, int line,
                                                       const char* function, int level,
                                                       const std::string& message) {
      ++calls;
      got = std::string(tag) + "|" + file + "|" + std::to_string(line) + "|" + function + "|" +
            std::to_string(level) + "|" + message;
    });
    writer.stream() << "m" << 1;
  }
  EXPECT_EQ(calls, 1);
  // The empty tag gives the leading "|", and the pieces "m" and 1 join with no separator.
  EXPECT_EQ(got, "|/a/b.cpp|44|A::B|3|m1");
}

// Only the byte count remains: 32 characters give "<redacted:32 bytes>".
TEST(RedactSecretTest, ShowsOnlyTheLength) {
  EXPECT_EQ(RedactSecret("0123456789abcdef0123456789abcdef"), "<redacted:32 bytes>");
  EXPECT_EQ(RedactSecret(""), "<redacted:0 bytes>");
  EXPECT_EQ(RedactSecret("s3cr3t").find("s3cr3t"), std::string::npos);
}

}  // namespace
