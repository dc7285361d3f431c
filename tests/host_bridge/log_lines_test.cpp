// What the host bridge writes to the host's log: the exact lines of the
// session flow, gated by the host's level, and never a secret in the clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "kelvo_sdk/log/redact.h"
#include "messenger_sim/auth_service.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace bridge_test {
namespace {

class LogLinesTest : public BridgeTest {
 protected:
  // Lines of one function, in order.
  static std::vector<host_control::LogLine> LinesOf(const std::string& function) {
    // Keeps the host log's lines whose function field matches, in print order.
    std::vector<host_control::LogLine> out;
    for (const auto& line : host_control::LogLines()) {
      if (line.function == function) out.push_back(line);
    }
    return out;
  }
};

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size check keeps compare from starting before the beginning of text.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(LogLinesTest, SessionFlowLinesAreExactAndRedacted) {
  AnswerAuthCodes();
  std::vector<std::string> secrets;
  const std::string code = messenger_sim::AuthService::KeyCodeFor(kAppId, kOpenUserId);
  const std::string key = messenger_sim::AuthService::SessionKeyFor(code);
  // Checked as each line is printed, so that nothing slips by.
  int leaks = 0;
  // The observer sees each line as it is printed, so a secret is counted even if the stored log is
  // cleared later.
  host_control::SetLogObserver([&](const host_control::LogLine& line) {
    for (const auto& secret : {code, key}) leaks += line.message.find(secret) != std::string::npos;
  });
  MakeInstance();
  SessionLog log;
  RunHandshake(&log);
  instance_->SetSessionKey(key);
  instance_->OnKelvoLaunch();
  instance_->PrepareSession(log.Callback());  // answered at once: no timer, no line
  instance_->OnTimer(1);

  EXPECT_EQ(leaks, 0);
  const auto fetch = LinesOf("KelvoSDKInstance::FetchSession");
  ASSERT_EQ(fetch.size(), 1u);
  // The key code appears only in the form RedactSecret gives it, after the fetch's error code 0.
  EXPECT_EQ(fetch[0].message, "fetch kvapi error_code 0, code : " + RedactSecret(code));
  EXPECT_EQ(fetch[0].level, 6);
  EXPECT_EQ(fetch[0].tag, "");
  // Only the tail of the path is compared, so the check holds wherever the source tree sits.
  EXPECT_TRUE(EndsWith(fetch[0].file, "kelvo_sdk/host_bridge/kelvo_sdk_instance.cpp")) << fetch[0].file;
  EXPECT_GT(fetch[0].line, 0);

  const auto set_key = LinesOf("KelvoSDKInstance::SetSessionKey");
  ASSERT_EQ(set_key.size(), 1u);
  EXPECT_EQ(set_key[0].message, "new session_key is :" + RedactSecret(key));

  const auto launch = LinesOf("KelvoSDKInstance::OnKelvoLaunch");
  ASSERT_EQ(launch.size(), 1u);
  EXPECT_EQ(launch[0].message, "on kelvo launch");

  const auto timer = LinesOf("KelvoSDKInstance::OnTimer");
  ASSERT_EQ(timer.size(), 1u);
  EXPECT_EQ(timer[0].message, "init kvapi timeout ");
}

TEST_F(LogLinesTest, FailedFetchLogsTheSignedCode) {
  // GET_KEYCODE fails with -42, so no key code exists. The line shows the redaction of an empty
  // string, and the callback gets -42 with message "x".
  simulator_->script().SetForCommand("GET_KEYCODE", {messenger_sim::Action::kEnvelopeError, -42, "x"});
  MakeInstance();
  SessionLog log;
  RunHandshake(&log);
  const auto fetch = LinesOf("KelvoSDKInstance::FetchSession");
  ASSERT_EQ(fetch.size(), 1u);
  EXPECT_EQ(fetch[0].message, "fetch kvapi error_code -42, code : " + RedactSecret(""));
  EXPECT_EQ(log.calls, (std::vector<SessionLog::Call>{{-42, "x"}}));
}

TEST_F(LogLinesTest, HostLevelGatesEveryLine) {
  struct Case {
    int level;
    std::size_t lines;
    const char* why;
  };
  // The statements below: one level-1 line and five level-6 lines.
  const Case kCases[] = {
      {0, 0, "level 0: nothing"},
      {1, 1, "only the unsupported operation"},
      {5, 1, "level-6 lines need 6"},
      {6, 6, "everything"},
  };
  // Each case clears the log and sets the level before a fresh instance runs six statements. Level
  // 1 passes only the level-1 line, 5 still blocks the level-6 lines, and 6 passes all six.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    host_control::Reset();
    host_control::SetLogLevel(c.level);
    KelvoSDKInstance instance;
    instance.CreateChatWithMsg(0, 0);
    instance.SetSessionKey("k");
    instance.OnKelvoLaunch();
    instance.OnTimer(1);
    // FetchSession is called directly with a default Status and no callback, which still logs its
    // level-6 line.
    instance.FetchSession("c", kvapi::Status{}, nullptr);
    instance.SelectPrivilegedContant({}, [](kvapi::KVKSelectPrivilegedContactResp&) {}, 0);
    EXPECT_EQ(host_control::LogLines().size(), c.lines);
  }
  // SetSessionKey("k") reached the process-wide client, so the key is emptied again for the tests
  // that follow.
  KVClinetWrapper::SharedInstance()->SetSessionKey("");
}

}  // namespace
}  // namespace bridge_test
