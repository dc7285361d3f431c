// Selections through a fresh KelvoSDKInstance, the real client and the
// simulated messenger; the host's callbacks get the client's answers.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "kelvo_sdk/json/json_reader.h"
#include "quorvin_standin/host_control.h"
#include "support/traffic.h"

namespace bridge_test {
namespace {

// A session is in place: configured by the notifications, key from the host.
class ContactCommandsTest : public BridgeTest {
 protected:
  // Each test starts after a completed handshake. AnswerAuthCodes makes the host answer code 1, so
  // the single callback gets 0. The host log and the simulator's recorder are then cleared so
  // checks see only the test's own lines and requests.
  void SetUp() override {
    BridgeTest::SetUp();
    AnswerAuthCodes();
    MakeInstance();
    SessionLog log;
    RunHandshake(&log);
    ASSERT_EQ(log.calls.size(), 1u);
    ASSERT_EQ(log.calls[0].code, 0);
    host_control::ClearLogLines();
    simulator_->recorder().Clear();
  }

  // The decrypted content of the last request of `command` the messenger got.
  rapidjson::Document LastRequest(const std::string& command) {
    // Every received request is decrypted with the simulator's session key. The loop overwrites
    // content on each match, so the last matching request wins. With no match the document keeps
    // its default null type, which callers catch with IsObject.
    rapidjson::Document content;
    const auto requests =
        kvapi_test::ReceivedRequests(simulator_->recorder().ToJsonLines(), simulator_->session_key());
    for (const auto& request : requests) {
      if (request.command != command) continue;
      content.SetObject();
      EXPECT_TRUE(kvapi::ParseJson(request.content, &content)) << request.content;
    }
    return content;
  }

  // Returns the key's array as strings, or an empty vector when GetJsonArray fails. Each
  // non-string item becomes "?", so a type error shows up in the comparison.
  static std::vector<std::string> Strings(const rapidjson::Value& object, const char* key) {
    std::vector<std::string> out;
    const rapidjson::Value* array = nullptr;
    if (!kvapi::GetJsonArray(object, key, &array)) return out;
    for (const auto& item : array->GetArray()) out.push_back(item.IsString() ? item.GetString() : "?");
    return out;
  }
};

TEST_F(ContactCommandsTest, PrivilegedSelectionReachesTheHostUnchanged) {
  std::vector<kvapi::KVKSelectPrivilegedContactResp> answers;
  // The window value 0x1234 passed here must come back as the request's hwnd member.
  instance_->SelectPrivilegedContant({"ou-bob", "ou-carol"}, [&](kvapi::KVKSelectPrivilegedContactResp& r) {
    answers.push_back(r);
  }, 0x1234);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error_code, 0);
  // The answer's list comes from the simulator's directory, not from the ids sent, so the reply is
  // forwarded as the client got it.
  EXPECT_EQ(answers[0].open_user_id_list, simulator_->directory().OpenUserIds());
  EXPECT_EQ(answers[0].selected_ticket, simulator_->directory().ticket());

  // The request carries the host's list in its order, no tickets, the window.
  const auto request = LastRequest("SELECT_PRIVILEDGED_CONTACTS");
  ASSERT_TRUE(request.IsObject());
  EXPECT_EQ(Strings(request, "selected_open_user_ids"), (std::vector<std::string>{"ou-bob", "ou-carol"}));
  // Strings also returns empty for a missing key, so the next line checks separately that the
  // array is present.
  EXPECT_TRUE(Strings(request, "selected_tickets").empty());
  EXPECT_TRUE(request.HasMember("selected_tickets"));
  std::int64_t hwnd = 0;
  EXPECT_TRUE(kvapi::GetJsonInt64(request, "hwnd", &hwnd));
  EXPECT_EQ(hwnd, 0x1234);
  const auto lines = host_control::LogLines();
  ASSERT_FALSE(lines.empty());
  // The first line gives the handshake's open user id and the number of ids sent, 2, at level 6.
  EXPECT_EQ(lines[0].function, "KelvoSDKInstance::SelectPrivilegedContant");
  EXPECT_EQ(lines[0].level, 6);
  EXPECT_EQ(lines[0].message, "login openid: ou-host, selected openid count: 2");
}

// Even with no ids the selection reaches the messenger: requests_received grows by exactly one,
// and the log count reads 0.
TEST_F(ContactCommandsTest, EmptyListStillSendsARequest) {
  const std::size_t before = simulator_->requests_received();
  int answers = 0;
  instance_->SelectPrivilegedContant({}, [&](kvapi::KVKSelectPrivilegedContactResp&) { ++answers; }, 0);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(simulator_->requests_received(), before + 1);
  EXPECT_TRUE(Strings(LastRequest("SELECT_PRIVILEDGED_CONTACTS"), "selected_open_user_ids").empty());
  EXPECT_EQ(host_control::LogLines().at(0).message, "login openid: ou-host, selected openid count: 0");
}

TEST_F(ContactCommandsTest, ContactAndDialTicketSelectionsForwardTheirAnswers) {
  kvapi::Status status;
  status.error_code = -1;
  std::vector<std::string> ids;
  instance_->SelectContact([&](kvapi::Status s, const std::vector<kvapi::ContactNode>& contacts) {
    status = s;
    for (const auto& c : contacts) ids.push_back(c.id);
  });
  EXPECT_EQ(status.error_code, 0);
  EXPECT_EQ(ids, (std::vector<std::string>{"c-1001", "c-1002", "c-1003"}));

  kvapi::KVKSelectUserDialTicketReq request;
  request.login_open_userid = kOpenUserId;
  request.meeting_id = "m-77";
  std::vector<kvapi::KVKSelectUserDialTicketResp> answers;
  instance_->SelectUserDialTicket(request, [&](kvapi::KVKSelectUserDialTicketResp& r) { answers.push_back(r); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error_code, 0);
  EXPECT_EQ(answers[0].selected_ticket, simulator_->directory().ticket());
}

TEST_F(ContactCommandsTest, ClientFailuresReachTheCallbackAsTheClientReportsThem) {
  // The next request is scripted to fail with an envelope error. Its code 40123 and message "busy"
  // must reach the callback unchanged.
  simulator_->script().SetForNext(1, {messenger_sim::Action::kEnvelopeError, 40123, "busy"});
  std::vector<kvapi::KVKSelectPrivilegedContactResp> answers;
  instance_->SelectPrivilegedContant({"ou-bob"}, [&](kvapi::KVKSelectPrivilegedContactResp& r) {
    answers.push_back(r);
  }, 0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error_code, 40123);
  EXPECT_EQ(answers[0].error_message, "busy");
}

TEST_F(ContactCommandsTest, DuplicateAnswerReachesTheHostOnce) {
  // The messenger answers the next request twice, yet the host's callback runs once.
  simulator_->script().SetForNext(1, {messenger_sim::Action::kDuplicate, 0, ""});
  int answers = 0;
  instance_->SelectPrivilegedContant({}, [&](kvapi::KVKSelectPrivilegedContactResp&) { ++answers; }, 0);
  EXPECT_EQ(answers, 1);
}

// A null callback does not stop the selection. Each of the three sends its request and logs one
// level-3 line instead of calling back.
TEST_F(ContactCommandsTest, EmptyCallbacksAreSkipped) {
  const std::size_t before = simulator_->requests_received();
  instance_->SelectContact(nullptr);
  instance_->SelectPrivilegedContant({"ou-bob"}, nullptr, 0);
  instance_->SelectUserDialTicket({}, nullptr);
  EXPECT_EQ(simulator_->requests_received(), before + 3) << "the selections were still made";
  int warnings = 0;
  for (const auto& line : host_control::LogLines()) warnings += line.level == 3;
  EXPECT_EQ(warnings, 3);
}

TEST_F(ContactCommandsTest, ThrowingCallbacksAreContained) {
  instance_->SelectContact([](kvapi::Status, const std::vector<kvapi::ContactNode>&) {
    throw std::runtime_error("host failure");
  });
  // A thrown non-exception type, an int, is contained just like the std::runtime_error above.
  instance_->SelectPrivilegedContant({}, [](kvapi::KVKSelectPrivilegedContactResp&) { throw 7; }, 0);
  // Still working afterwards.
  int answers = 0;
  instance_->SelectPrivilegedContant({}, [&](kvapi::KVKSelectPrivilegedContactResp&) { ++answers; }, 0);
  EXPECT_EQ(answers, 1);
}

// The callback re-enters SelectPrivilegedContant once from inside. Both answers arrive, each
// carrying the directory's three ids.
TEST_F(ContactCommandsTest, CallbackMayStartTheNextSelectionFromInside) {
  std::vector<std::size_t> counts;
  std::function<void(kvapi::KVKSelectPrivilegedContactResp&)> callback;
  callback = [&](kvapi::KVKSelectPrivilegedContactResp& r) {
    counts.push_back(r.open_user_id_list.size());
    if (counts.size() == 1) instance_->SelectPrivilegedContant({}, callback, 0);
  };
  instance_->SelectPrivilegedContant({}, callback, 0);
  EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3}));
}

// The chat commands send nothing and log one level-1 line each. At host level 0 even that line is
// dropped.
TEST_F(ContactCommandsTest, ChatCommandsOnlyLog) {
  const std::size_t before = simulator_->requests_received();
  instance_->CreateChatWithMsg(1, 2);
  instance_->OpenExistedChatWithMsg(3, 4);
  const auto lines = host_control::LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].function, "KelvoSDKInstance::CreateChatWithMsg");
  EXPECT_EQ(lines[1].function, "KelvoSDKInstance::OpenExistedChatWithMsg");
  for (const auto& line : lines) {
    EXPECT_EQ(line.level, 1);
    EXPECT_EQ(line.message, "zib not support");
  }
  EXPECT_EQ(simulator_->requests_received(), before);

  host_control::ClearLogLines();
  host_control::SetLogLevel(0);
  instance_->CreateChatWithMsg(1, 2);
  EXPECT_TRUE(host_control::LogLines().empty());
  // HandleCalls was not cleared in SetUp, so its two entries are the handshake's codes 2 and 1.
  EXPECT_TRUE(host_control::HandleCalls().size() == 2u) << "only the handshake's requests";
}

}  // namespace
}  // namespace bridge_test
