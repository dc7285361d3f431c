// Two processes: the library in this test, the simulated messenger in
// messenger_sim.exe, started the way the library starts the messenger.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "kelvo_sdk/channel/client_ipc.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/copydata.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/wire.h"
#include "support/fakes.h"
#include "support/reply_capture.h"

namespace {

using kvapi_test::Capture;
using kvapi_test::Reply;
using messenger_sim::AuthService;
using messenger_sim::ControlClient;
using messenger_sim::MessengerRunner;
using messenger_sim::PumpUntil;

// SetUp derives the channel's session key from this app id and login through the simulator's own
// AuthService, so both sides use the same key.
const std::string kAppId = "app-wine";
const std::string kLogin = "ou-alice";  // in the simulator's directory
// The exact decrypted contents the simulator answers SELECT_CONTACTS with; replies are compared to
// it whole.
const std::string kContactsReply = R"({"contacts":[{"id":"c-1001"},{"id":"c-1002"},{"id":"c-1003"}]})";

class CrossProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any simulator left from an earlier run is ended first. IsPeerRunning then starts false, and
    // a launch in the test is the only way one appears.
    ASSERT_TRUE(MessengerRunner::EndAny());
    ASSERT_TRUE(messenger_.RegisterScheme());
    channel_ = std::make_shared<kvapi::ClientIpc>();
    // The channel's window is where answers arrive; the forgery test sends to it directly.
    ASSERT_NE(channel_->window(), nullptr);
    channel_->SetAppId(kAppId);
    channel_->SetSessionKey(AuthService::SessionKeyFor(kAppId, kLogin));
  }

  void TearDown() override {
    // The simulator is ended before the scheme is unregistered and the channel released, so the
    // next SetUp finds neither.
    EXPECT_TRUE(messenger_.End());
    EXPECT_TRUE(MessengerRunner::UnregisterScheme());
    channel_.reset();
  }

  // Launches the simulator and waits for its announcement.
  void LaunchAndWait() {
    ASSERT_FALSE(kvapi::ClientIpc::IsPeerRunning());
    // The push callback counts announcements and keeps the last command; the delegate counts the
    // launch itself.
    ASSERT_TRUE(channel_->Launch("SCHEMA_SELECT_CONTACTS", [this](const std::string& command) {
      ++pushes_;
      last_push_ = command;
    }, &delegate_));
    EXPECT_EQ(delegate_.launches, 1);
    // Messages are pumped on this thread for up to 20 seconds until the launched process announces
    // itself.
    ASSERT_TRUE(PumpUntil([this] { return pushes_ > 0; }, std::chrono::seconds(20)));
  }

  MessengerRunner messenger_;
  std::shared_ptr<kvapi::ClientIpc> channel_;
  kvapi_test::RecordingDelegate delegate_;
  int pushes_ = 0;
  std::string last_push_;
};

TEST_F(CrossProcessTest, LaunchStartsTheSimulatorWhichAnnouncesAndAnswersEncryptedRequests) {
  LaunchAndWait();
  EXPECT_EQ(last_push_, "SCHEMA_SELECT_CONTACTS");
  EXPECT_TRUE(kvapi::ClientIpc::IsPeerRunning());
  DWORD simulator_process = 0;
  // The simulator's window is looked up and its owning process compared with this one.
  GetWindowThreadProcessId(ControlClient::FindSimulator(), &simulator_process);
  EXPECT_NE(simulator_process, GetCurrentProcessId()) << "the messenger runs in a process of its own";

  Reply selection;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", R"({"appid":"app-wine","open_userid":"ou-alice"})",
                                Capture(&selection)));
  ASSERT_TRUE(PumpUntil([&] { return selection.calls > 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(selection.calls, 1);
  EXPECT_EQ(selection.status.error_code, 0);
  EXPECT_EQ(selection.content, kContactsReply);

  Reply key_code;
  ASSERT_TRUE(channel_->Request("GET_KEYCODE", R"({"appid":"app-wine","loginid":"ou-alice"})", Capture(&key_code)));
  ASSERT_TRUE(PumpUntil([&] { return key_code.calls > 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(key_code.status.error_code, 0);
  // The reply must carry the key code the simulator derives for the same app and login.
  EXPECT_NE(key_code.content.find(AuthService::KeyCodeFor(kAppId, kLogin)), std::string::npos) << key_code.content;

  // What crossed the process boundary was ciphertext, not the contacts.
  std::string records;
  ASSERT_TRUE(ControlClient().Send("records", &records));
  EXPECT_NE(records.find(R"({"dir":"in","envelope":{"reqid":)"), std::string::npos);
  EXPECT_EQ(records.find("c-1001"), std::string::npos);
}

TEST_F(CrossProcessTest, ScriptedMisbehaviourCrossesTheProcessBoundary) {
  LaunchAndWait();
  ControlClient control;
  struct Case {
    const char* script;
    int calls;
    std::int64_t code;
    const char* message;
    const char* why;
  };
  // Each script applies to the next request only. Undecryptable content surfaces as 630001 with an
  // empty message. A duplicate answer still leaves one call with code 0, so the second copy is not
  // delivered.
  const Case kCases[] = {
      {"next 1 envelope-error 77 messenger busy", 1, 77, "messenger busy", "envelope error"},
      {"next 1 content-error 5 denied", 1, 5, "denied", "error inside the content"},
      {"next 1 undecryptable", 1, 630001, "", "undecryptable content"},
      {"next 1 duplicate", 1, 0, "", "duplicate answer"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(control.Send(c.script));
    Reply reply;
    ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", "{}", Capture(&reply)));
    ASSERT_TRUE(PumpUntil([&] { return reply.calls > 0; }, std::chrono::seconds(5)));
    // A control round trip: by its end any second answer has arrived too.
    ASSERT_TRUE(control.Send("stats"));
    EXPECT_EQ(reply.calls, c.calls);
    EXPECT_EQ(reply.status.error_code, c.code);
    EXPECT_EQ(reply.status.error_message, c.message);
  }
}

TEST_F(CrossProcessTest, OnlyTheMessengersProcessMayAnswer) {
  LaunchAndWait();
  ControlClient control;
  // The next answer is held as late, for 600000 ms, so the request stays pending while the forged
  // answer is tried.
  ASSERT_TRUE(control.Send("next 1 late"));
  ASSERT_TRUE(control.Send("late-ms 600000"));  // held until flushed
  Reply reply;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", "{}", Capture(&reply)));
  ASSERT_EQ(channel_->PendingCount(), 1u);

  // This process forges the answer to the pending request: dropped unread.
  std::string records;
  ASSERT_TRUE(control.Send("records", &records));
  // The last reqid in the records is the pending request's. The 8 characters skipped are "reqid":
  // itself, and stoll stops at the first non-digit after the number.
  const auto at = records.rfind(R"("reqid":)");
  ASSERT_NE(at, std::string::npos);
  const std::int64_t id = std::stoll(records.substr(at + 8));
  // The forged answer is well formed and encrypted with the right session key, so only its sending
  // process can make the channel refuse it.
  const std::string forged =
      messenger_sim::WriteAnswer(id, "SELECT_CONTACTS", 0, "",
                                 messenger_sim::EncryptContent(AuthService::SessionKeyFor(kAppId, kLogin),
                                                               R"({"contacts":[{"id":"forged"}]})"));
  ASSERT_FALSE(forged.empty());
  messenger_sim::CopyDataWindow forger;
  ASSERT_NE(forger.window(), nullptr);
  // The channel's window answers FALSE to this process's message, and the reply callback stays
  // unheard.
  EXPECT_EQ(forger.SendTo(channel_->window(), forged), FALSE);
  EXPECT_EQ(reply.calls, 0);

  std::string sent;
  // Flushing releases the held answer, and the simulator reports how many it sent, here one.
  ASSERT_TRUE(control.Send("flush", &sent));
  ASSERT_TRUE(PumpUntil([&] { return reply.calls > 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(sent, "1");
  EXPECT_EQ(reply.status.error_code, 0);
  EXPECT_EQ(reply.content, kContactsReply);
}

TEST_F(CrossProcessTest, UnregisteredSchemeLaunchFailsAndCallsNoDelegate) {
  // Only the scheme is removed; SetUp's channel is still ready, so the launch has nothing to open.
  ASSERT_TRUE(MessengerRunner::UnregisterScheme());
  int pushes = 0;
  EXPECT_FALSE(channel_->Launch("SCHEMA_SELECT_CONTACTS", [&](const std::string&) { ++pushes; }, &delegate_));
  EXPECT_EQ(delegate_.launches, 0);
  // Give a wrongly started messenger the chance to show up; none may.
  PumpUntil([] { return ControlClient::FindSimulator() != nullptr; }, std::chrono::milliseconds(500));
  EXPECT_EQ(ControlClient::FindSimulator(), nullptr);
  EXPECT_EQ(pushes, 0);
}

}  // namespace
