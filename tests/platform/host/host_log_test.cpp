#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log/log.h"
#include "quorvin_standin/host_control.h"

namespace {

class HostLogTest : public ::testing::Test {
 protected:
  void SetUp() override { host_control::Reset(); }
  void TearDown() override { host_control::Reset(); }
};

// The count of 2 covers the query before the level change and the one after it.
TEST_F(HostLogTest, LevelIsSetAndEveryQueryIsCounted) {
  EXPECT_EQ(base::log::GetLogLevel(), host_control::kDefaultLogLevel);
  host_control::SetLogLevel(2);
  EXPECT_EQ(base::log::GetLogLevel(), 2);
  EXPECT_EQ(host_control::GetLogLevelCalls(), 2);
}

TEST_F(HostLogTest, CapturesEveryFieldAndTakesNullTextsAsEmpty) {
  base::log::PrintLog("tag", "/src/file.cpp", 12, "Class::Method", 6, "message");
  base::log::PrintLog(nullptr, nullptr, 0, nullptr, 1, "");
  const auto lines = host_control::LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].tag, "tag");
  EXPECT_EQ(lines[0].file, "/src/file.cpp");
  EXPECT_EQ(lines[0].line, 12);
  EXPECT_EQ(lines[0].function, "Class::Method");
  EXPECT_EQ(lines[0].level, 6);
  EXPECT_EQ(lines[0].message, "message");
  EXPECT_EQ(lines[1].tag, "");
  EXPECT_EQ(lines[1].file, "");
  EXPECT_EQ(lines[1].function, "");
  host_control::ClearLogLines();
  EXPECT_TRUE(host_control::LogLines().empty());
}

// The observer's own PrintLog is captured too, so it sees "first" then "from observer", and two
// lines are stored; the check on "first" keeps it from recursing without end.
TEST_F(HostLogTest, ObserverSeesLinesAndMayLogItself) {
  std::vector<std::string> seen;
  host_control::SetLogObserver([&](const host_control::LogLine& line) {
    seen.push_back(line.message);
    if (line.message == "first") base::log::PrintLog("", "", 0, "", 1, "from observer");
  });
  base::log::PrintLog("", "", 0, "", 1, "first");
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "from observer"}));
  EXPECT_EQ(host_control::LogLines().size(), 2u);
}

// After Reset the earlier line is gone, no level query has been counted yet, and the observer set
// before Reset no longer sees new lines.
TEST_F(HostLogTest, ResetRestoresTheDefaults) {
  host_control::SetLogLevel(0);
  base::log::PrintLog("", "", 0, "", 1, "x");
  int observed = 0;
  host_control::SetLogObserver([&](const host_control::LogLine&) { ++observed; });
  host_control::Reset();
  EXPECT_TRUE(host_control::LogLines().empty());
  EXPECT_EQ(host_control::GetLogLevelCalls(), 0);
  EXPECT_EQ(base::log::GetLogLevel(), host_control::kDefaultLogLevel);
  base::log::PrintLog("", "", 0, "", 1, "y");
  EXPECT_EQ(observed, 0);
}

}  // namespace
