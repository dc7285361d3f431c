// The session flow's values on their way to the messenger, and its codes on
// their way back: what reaches GET_KEYCODE from 560402, what a repeated
// 560402 sends, what a dial-ticket selection forwards, and how a wide
// failure code reaches PrepareSession's callback.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "kelvo_sdk/cipher/payload_cipher.h"
#include "kelvo_sdk/client/reply_parsers.h"
#include "kelvo_sdk/json/json_reader.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace bridge_test {
namespace {

using Calls = std::vector<SessionLog::Call>;

class SessionReviewTest : public BridgeTest {
 protected:
  // The contents of every request of `command` the messenger got, in order,
  // decrypted with the messenger's session key unless sent in plain.
  std::vector<std::string> Contents(const std::string& command) {
    // Each record the simulator received is parsed as a JSON envelope. Records that fail to parse
    // or carry another command are skipped, so the result holds only matching requests in arrival
    // order.
    std::vector<std::string> contents;
    for (const auto& record : simulator_->recorder().records()) {
      if (record.direction != messenger_sim::Direction::kIn) continue;
      rapidjson::Document envelope;
      std::string name, content;
      if (!kvapi::ParseJson(record.text, &envelope)) continue;
      if (!kvapi::GetJsonString(envelope, "command", &name) || name != command) continue;
      // A missing content member leaves the string empty rather than skipping the record.
      kvapi::GetJsonString(envelope, "content", &content);
      // Only GET_KEYCODE is read as sent. Every other command's content is decrypted with the
      // simulator's session key. A failed decryption fails the test, but whatever plain holds is
      // still kept.
      if (command != "GET_KEYCODE") {
        std::string plain;
        EXPECT_TRUE(kvapi::PayloadCipher(simulator_->session_key()).Decrypt(content, &plain));
        content = plain;
      }
      contents.push_back(content);
    }
    return contents;
  }

  static void PostSignatureOf(const std::string& noncestr, const std::string& signature, int timestamp) {
    Variant data = TextMap({{"noncestr", noncestr}, {"signature", signature}});
    // The timestamp is stored as an integer, not text, which is why the checks below look for it
    // unquoted, as "timestamp":1234567.
    data["timestamp"] = Variant(timestamp);
    host_control::PostViewModelNotify(560402, &data);
  }
};

TEST_F(SessionReviewTest, SignatureMembersReachTheKeyCodeRequestEachInItsPlace) {
  MakeInstance();
  PostAppId();
  PostUser();
  // Three values that cannot be mistaken for each other.
  PostSignatureOf("nonce-N", "signature-S", 1234567);
  // Exactly one GET_KEYCODE shows that the single 560402 ran Init once. Each member is then found
  // by its own name and value, so swapping two members fails.
  const auto contents = Contents("GET_KEYCODE");
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_NE(contents[0].find(R"("noncestr":"nonce-N")"), std::string::npos) << contents[0];
  EXPECT_NE(contents[0].find(R"("signature":"signature-S")"), std::string::npos) << contents[0];
  EXPECT_NE(contents[0].find(R"("timestamp":1234567)"), std::string::npos) << contents[0];
}

TEST_F(SessionReviewTest, ARepeatedSignatureRunsInitAgainWithTheValuesOfThatMoment) {
  MakeInstance();
  PostAppId("app-first");
  PostUser("ou-first");
  PostSignatureOf("nonce-1", "sig-1", 111);
  // The app id and user change between the two signatures, so the second request shows whether
  // Init reads them afresh at each 560402 or keeps the first ones.
  PostAppId("app-second");
  PostUser("ou-second");
  PostSignatureOf("nonce-2", "sig-2", 222);
  const auto contents = Contents("GET_KEYCODE");
  ASSERT_EQ(contents.size(), 2u) << "each 560402 runs Init";
  EXPECT_NE(contents[0].find(R"("appid":"app-first")"), std::string::npos) << contents[0];
  EXPECT_NE(contents[0].find(R"("loginid":"ou-first")"), std::string::npos) << contents[0];
  EXPECT_NE(contents[0].find(R"("timestamp":111)"), std::string::npos) << contents[0];
  EXPECT_NE(contents[1].find(R"("appid":"app-second")"), std::string::npos) << contents[1];
  EXPECT_NE(contents[1].find(R"("loginid":"ou-second")"), std::string::npos) << contents[1];
  EXPECT_NE(contents[1].find(R"("noncestr":"nonce-2")"), std::string::npos) << contents[1];
  EXPECT_NE(contents[1].find(R"("signature":"sig-2")"), std::string::npos) << contents[1];
  EXPECT_NE(contents[1].find(R"("timestamp":222)"), std::string::npos) << contents[1];
}

TEST_F(SessionReviewTest, DialTicketSelectionForwardsItsOwnLoginIdUnchanged) {
  AnswerAuthCodes();
  KelvoSDKInstance& instance = MakeInstance();
  SessionLog log;
  RunHandshake(&log);
  // The handshake must have reported one success, code 0 with an empty message, so any failure
  // below belongs to the dial-ticket request.
  ASSERT_EQ(log.calls, (Calls{{0, ""}}));
  int answers = 0;
  // The ticket names a login id different from the configured kOpenUserId, so the two members in
  // the request can be told apart.
  instance.SelectUserDialTicket({"ou-someone-else", "meeting-7"},
                                [&](kvapi::KVKSelectUserDialTicketResp&) { ++answers; });
  EXPECT_EQ(answers, 1);
  const auto contents = Contents("SELECT_USER_DIAL_TICKET");
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_NE(contents[0].find(R"("login_open_userid":"ou-someone-else")"), std::string::npos) << contents[0];
  EXPECT_NE(contents[0].find(std::string(R"("open_userid":")") + kOpenUserId + "\""), std::string::npos)
      << "the configured id still goes as open_userid: " << contents[0];
}

TEST_F(SessionReviewTest, AWideFailureCodeNeverReachesPrepareSessionAsSuccess) {
  struct Case {
    std::int64_t code;
    int expected;
    const char* why;
  };
  // Worked through: 1 << 32 is 4294967296, whose low 32 bits are 0, so plain truncation would read
  // as success; the expected code is kUnrepresentableErrorCode instead. 4294967301 keeps its low
  // bits, 5, and -7 already fits an int.
  const Case cases[] = {
      {std::int64_t{1} << 32, kvapi::kUnrepresentableErrorCode, "low 32 bits all zero"},
      {(std::int64_t{1} << 32) + 5, 5, "low 32 bits kept"},
      {-7, -7, "negative stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // For this case the simulator answers GET_KEYCODE with an envelope error carrying the wide
    // code and the message "no".
    simulator_->script().SetForCommand("GET_KEYCODE", {messenger_sim::Action::kEnvelopeError, c.code, "no"});
    KelvoSDKInstance& instance = MakeInstance();
    PostAppId();
    PostUser();
    SessionLog log;
    instance.PrepareSession(log.Callback());
    PostSignature();
    EXPECT_EQ(log.calls, (Calls{{c.expected, "no"}}));
    // The instance is released before the next case builds another, so no case sees the previous
    // one's session.
    instance_.reset();
  }
}

TEST_F(SessionReviewTest, AMessengerThatCannotBeStartedAnswersTheSessionAtOnce) {
  simulator_->Stop();  // not running, and no "kelvo" handler: the launch fails
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  EXPECT_EQ(nrtimer_control::PendingCount(), 1u) << "the 3-second wait has begun";
  PostSignature();
  EXPECT_EQ(log.calls, (Calls{{630005, ""}})) << "heard at once, not at the timeout";
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
  // Running the clock past the 3000 ms wait shows that the cancelled timer adds no second answer.
  nrtimer_control::Advance(3000);
  EXPECT_EQ(log.calls, (Calls{{630005, ""}}));
}

}  // namespace
}  // namespace bridge_test
