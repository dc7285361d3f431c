// What the callbacks receive for replies of every shape, sent raw by the
// messenger in answer to a real request.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "client_fixture.h"
#include "kelvo_sdk/client/client.h"
#include "kelvo_sdk/client/client_impl.h"

namespace client_test {
namespace {

// The smallest positive code whose low 32 bits are all zero. Adding 7 gives a code that narrows to
// 7.
constexpr std::int64_t kTwo32 = std::int64_t{1} << 32;

class ClientReplyTest : public ClientFixture {
 protected:
  // Every test starts from an open session, so selections are sent rather than stopped at the
  // session gate. The ASSERT aborts SetUp if OpenSession recorded a failure.
  void SetUp() override {
    ClientFixture::SetUp();
    OpenSession();
    ASSERT_FALSE(HasFailure());
  }

  // Leaves the next request unanswered; Answer() then replies to it.
  void HoldNextAnswer() { ASSERT_TRUE(sim.Apply("next 1 no-answer", nullptr)); }

  // Replies to the last request with `content` (encrypted unless `plain`),
  // then sends the same reply again: the second must reach nobody.
  void Answer(const std::string& command, const std::string& content, std::int64_t error_code = 0,
              const std::string& error_message = std::string(), bool plain = false) {
    // Id 0 is refused so that a missing request fails here instead of sending an envelope nobody
    // waits for. The reply echoes this id so the client can match it to the held request.
    const std::int64_t reqid = LastReqId();
    ASSERT_NE(reqid, 0);
    const std::string envelope =
        WriteAnswer(reqid, command, error_code, error_message, plain ? content : EncryptContent(key, content));
    // Both copies go out before any pumping. Each test then asserts exactly one callback call,
    // which proves the pending request is consumed by the first copy.
    sim.SendToApp(envelope);
    sim.SendToApp(envelope);
    // The callbacks only run once the queued replies are pumped on this thread.
    PumpPending();
  }
};

// A non-zero envelope code and its message reach the contacts Status whole, even beyond int32, and
// the nodes then stay empty although the content lists some. An error_code inside the content,
// with 0 on the envelope, is handled the same way. Content that is an array or is empty reports
// 630001 with an empty message. Each row yields exactly one call.
TEST_F(ClientReplyTest, ContactsRepliesOfEveryShape) {
  struct Case {
    const char* why;
    std::string content;
    std::int64_t envelope_code;
    const char* envelope_message;
    int calls;
    std::int64_t code;
    const char* message;
    Names ids;
  };
  const Case cases[] = {
      {"mixed elements", R"({"contacts":[{"id":"a"},{"name":"x"},7]})", 0, "", 1, 0, "", {"a", "", ""}},
      {"no contacts member", R"({"total":0})", 0, "", 1, 0, "", {}},
      {"contacts is an object", R"({"contacts":{"id":"a"}})", 0, "", 1, 0, "", {}},
      {"zero byte in an id", R"({"contacts":[{"id":"a\u0000b"}]})", 0, "", 1, 0, "", {"a"}},
      {"wide error code passes whole", R"({})", kTwo32 + 7, "boom", 1, kTwo32 + 7, "boom", {}},
      {"messenger error and message", R"({"contacts":[{"id":"a"}]})", 40001, "busy", 1, 40001, "busy", {}},
      {"error inside the content", R"({"error_code":5,"error_message":"inner","contacts":[{"id":"a"}]})", 0, "",
       1, 5, "inner", {}},
      {"array instead of object", R"([{"id":"a"}])", 0, "", 1, 630001, "", {}},
      {"missing content", "", 0, "", 1, 630001, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HoldNextAnswer();
    ContactsReport report;
    wrapper->SelectContact(SampleConfig(), report.Callback());
    // The answer is held, so the callback cannot have run before Answer sends the reply.
    EXPECT_EQ(report.calls, 0);
    Answer("SELECT_CONTACTS", c.content, c.envelope_code, c.envelope_message);
    ASSERT_EQ(report.calls, c.calls);
    EXPECT_EQ(report.status.error_code, c.code);
    EXPECT_EQ(report.status.error_message, c.message);
    EXPECT_EQ(report.Ids(), c.ids);
  }
}

// The Resp's int32 error_code goes through the same narrowing as in the parser test. 2^32 + 7
// arrives as 7, while 2^32, whose low bits are zero, arrives as the int32 minimum so it cannot
// read as success. Negative codes pass unchanged. Whenever the envelope carries an error, list,
// ticket and counts stay at their defaults even if the content holds them.
TEST_F(ClientReplyTest, PrivilegedRepliesOfEveryShape) {
  struct Case {
    const char* why;
    std::string content;
    std::int64_t envelope_code;
    const char* envelope_message;
    std::int32_t code;
    const char* message;
    Names ids;
    const char* ticket;
    std::int32_t expires_in;
    std::int32_t count;
  };
  const Case cases[] = {
      {"expires_in as a string",
       R"({"open_user_id_list":["u1","u2"],"selected_ticket":"t","expires_in":"60","selected_user_count":2})", 0, "",
       0, "", {"u1", "u2"}, "t", 0, 2},
      {"non-strings skipped, numbers out of range",
       R"({"open_user_id_list":["u1",7,null,"u2"],"selected_ticket":"t","expires_in":4294967296,)"
       R"("selected_user_count":-2147483649})",
       0, "", 0, "", {"u1", "u2"}, "t", 0, 0},
      {"empty list still reported once", R"({"open_user_id_list":[],"selected_ticket":"t","expires_in":5})", 0, "", 0,
       "", {}, "t", 5, 0},
      {"2^32 + 7 reaches the Resp as 7", R"({})", kTwo32 + 7, "boom", 7, "boom", {}, "", 0, 0},
      {"2^32 must not read as success", R"({})", kTwo32, "wide", std::numeric_limits<std::int32_t>::min(), "wide",
       {}, "", 0, 0},
      {"negative messenger code", R"({})", -3, "neg", -3, "neg", {}, "", 0, 0},
      {"error with content: results stay empty", R"({"open_user_id_list":["u1"],"selected_ticket":"t"})", 9, "nine",
       9, "nine", {}, "", 0, 0},
      {"string instead of object", R"("open_user_id_list")", 0, "", 630001, "", {}, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HoldNextAnswer();
    PrivilegedReport report;
    wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), report.Callback());
    Answer("SELECT_PRIVILEDGED_CONTACTS", c.content, c.envelope_code, c.envelope_message);
    ASSERT_EQ(report.calls, 1);
    EXPECT_EQ(report.resp.error_code, c.code);
    EXPECT_EQ(report.resp.error_message, c.message);
    EXPECT_EQ(report.resp.open_user_id_list, c.ids);
    EXPECT_EQ(report.resp.selected_ticket, c.ticket);
    EXPECT_EQ(report.resp.expires_in, c.expires_in);
    EXPECT_EQ(report.resp.selected_user_count, c.count);
  }
}

// The dial-ticket reply follows the same rules: non-string list entries and mistyped ticket or
// expiry fall to defaults. -2^32 narrows to the int32 minimum rather than 0.
TEST_F(ClientReplyTest, DialTicketRepliesOfEveryShape) {
  struct Case {
    const char* why;
    std::string content;
    std::int64_t envelope_code;
    std::int32_t code;
    Names ids;
    const char* ticket;
    std::int32_t expires_in;
  };
  const Case cases[] = {
      {"a string instead of a list", R"({"login_open_userid":"u1","selected_ticket":"t","expires_in":30})", 0, 0, {},
       "t", 30},
      {"mixed list", R"({"login_open_userid":[{"id":"x"},"u1",["u2"],"u3"],"selected_ticket":"t"})", 0, 0,
       {"u1", "u3"}, "t", 0},
      {"mistyped ticket and expiry", R"({"login_open_userid":["u1"],"selected_ticket":1,"expires_in":1.5})", 0, 0,
       {"u1"}, "", 0},
      {"2^32 + 7 reaches the Resp as 7", R"({})", kTwo32 + 7, 7, {}, "", 0},
      {"-2^32 must not read as success", R"({})", -kTwo32, std::numeric_limits<std::int32_t>::min(), {}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HoldNextAnswer();
    DialTicketReport report;
    wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), report.Callback());
    Answer("SELECT_USER_DIAL_TICKET", c.content, c.envelope_code);
    ASSERT_EQ(report.calls, 1);
    EXPECT_EQ(report.resp.error_code, c.code);
    EXPECT_EQ(report.resp.login_open_userid, c.ids);
    EXPECT_EQ(report.resp.selected_ticket, c.ticket);
    EXPECT_EQ(report.resp.expires_in, c.expires_in);
  }
}

// 20000 contacts through the full encrypted round trip must arrive in one call with every node in
// order. This shows nothing on the channel truncates a large reply.
TEST_F(ClientReplyTest, AHugeListArrivesWhole) {
  const int count = 20000;
  std::string content = R"({"contacts":[)";
  for (int i = 0; i < count; ++i) content += (i ? "," : "") + std::string(R"({"id":"c-)") + std::to_string(i) + "\"}";
  content += "]}";
  HoldNextAnswer();
  ContactsReport report;
  wrapper->SelectContact(SampleConfig(), report.Callback());
  Answer("SELECT_CONTACTS", content);
  ASSERT_EQ(report.calls, 1);
  ASSERT_EQ(report.nodes.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(report.nodes.back().id, "c-19999");
}

// Each line scripts how the simulator answers the next request, and whatever it does wrong, the
// callback runs exactly once. Error rows leave the nodes empty. The duplicate row gives code 0 and
// three nodes, which shows the second copy of the reply is dropped.
TEST_F(ClientReplyTest, TheSimulatorsMisbehaviourIsReportedOnce) {
  struct Case {
    const char* line;
    std::int64_t code;
    const char* message;
  };
  const Case cases[] = {
      {"next 1 envelope-error 12 twelve", 12, "twelve"},
      {"next 1 content-error 13 thirteen", 13, "thirteen"},
      {"next 1 undecryptable", 630001, ""},
      {"next 1 duplicate", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(sim.Apply(c.line, nullptr));
    ContactsReport report;
    wrapper->SelectContact(SampleConfig(), report.Callback());
    PumpPending();
    ASSERT_EQ(report.calls, 1);
    EXPECT_EQ(report.status.error_code, c.code);
    EXPECT_EQ(report.status.error_message, c.message);
    EXPECT_EQ(report.nodes.size(), c.code == 0 ? 3u : 0u);
  }
}

// The simulator holds the late answer, so SelectContact returns without a report. The callback
// runs only after FlushHeld releases one answer and PumpPending delivers it on this thread.
TEST_F(ClientReplyTest, ALateAnswerArrivesWhenTheThreadPumps) {
  ASSERT_TRUE(sim.Apply("next 1 late", nullptr));
  ContactsReport report;
  wrapper->SelectContact(SampleConfig(), report.Callback());
  EXPECT_EQ(report.calls, 0);
  EXPECT_EQ(sim.FlushHeld(), 1u);
  PumpPending();
  ASSERT_EQ(report.calls, 1);
  EXPECT_EQ(report.nodes.size(), 3u);
}

// The working half, for what the facade does not show.
class ClientImplReplyTest : public ::testing::Test {
 protected:
  // Only the simulator is started here; each test builds its own kvapi::Client so it can reach
  // impl directly.
  void SetUp() override { ASSERT_TRUE(sim.Start()); }

  messenger_sim::Simulator sim;
  RecordingDelegate owner;
};

// The key-code expiry starts at 0 and becomes 300 from the simulator's normal answer. It drops
// back to 0 when a later answer sends expire_time as a string, while the code and a zero status
// still reach the delegate. The second answer is written by hand because that request was scripted
// to get no reply.
TEST_F(ClientImplReplyTest, KeyCodeExpiryIsStoredAndAMistypedOneLeavesZero) {
  auto client = std::make_shared<kvapi::Client>(&owner);
  EXPECT_EQ(client->impl->GetKeyCodeExpireTime(), 0);
  client->Init(SampleConfig());
  ASSERT_EQ(owner.codes.size(), 1u);
  EXPECT_EQ(client->impl->GetKeyCodeExpireTime(), 300);

  ASSERT_TRUE(sim.Apply("next 1 no-answer", nullptr));
  client->Init(SampleConfig());
  // The hand-made answer must echo the reqid of the last recorded request, the second Init's.
  const auto received = ReceivedRequests(sim.recorder().ToJsonLines(), "");
  ASSERT_EQ(received.size(), 2u);
  sim.SendToApp(WriteAnswer(received.back().reqid, "GET_KEYCODE", 0, "", R"({"code":"kc-9","expire_time":"300"})"));
  ASSERT_EQ(owner.codes.size(), 2u);
  EXPECT_EQ(owner.codes[1], "kc-9");
  EXPECT_EQ(owner.statuses[1].error_code, 0);
  EXPECT_EQ(client->impl->GetKeyCodeExpireTime(), 0);
}

TEST_F(ClientImplReplyTest, WithoutADelegateInitSendsNothing) {
  // With a null delegate, Init sends nothing and does not keep the config either:
  // GetConfig().appid stays empty.
  auto client = std::make_shared<kvapi::Client>(nullptr);
  client->Init(SampleConfig());
  EXPECT_TRUE(sim.recorder().records().empty());
  EXPECT_EQ(client->impl->GetConfig().appid, "") << "the identity is not stored either";
}

TEST_F(ClientImplReplyTest, RenewedKeyNoticeReachesTheDelegate) {
  auto client = std::make_shared<kvapi::Client>(&owner);
  // Reaches the impl through its ClientIpc::Delegate interface, the way the channel would call it,
  // and checks the notice reaches the owner exactly once.
  kvapi::ClientIpc::Delegate& as_channel_delegate = *client->impl;
  as_channel_delegate.OnSessionKeyDidUpdate();
  EXPECT_EQ(owner.key_updates, 1);
}

}  // namespace
}  // namespace client_test
