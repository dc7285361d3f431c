// The whole client through its public facade, with the messenger simulator
// as a process of its own that the "kelvo" scheme starts.

#include <gtest/gtest.h>

#include <chrono>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "support/fakes.h"
#include "support/samples.h"
#include "support/traffic.h"

namespace client_test {
namespace {

using kvapi_test::MemberNames;
using kvapi_test::ReceivedRequests;
using kvapi_test::RecordingObserver;
using kvapi_test::SampleConfig;
using kvapi_test::SessionNotice;
using messenger_sim::LaunchTarget;
using messenger_sim::MessengerRunner;
using messenger_sim::PumpPending;
using messenger_sim::PumpUntil;
using Names = std::vector<std::string>;

// Upper bound for each wait on the other process, which must first be started through the scheme.
constexpr auto kProcessLimit = std::chrono::milliseconds(20000);

bool SimulatorRunning() { return messenger_sim::ControlClient::FindSimulator() != nullptr; }

class ClientAcrossProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any simulator from an earlier run must end first, so every launch counted below comes from
    // this test.
    ASSERT_TRUE(QuitSimulator()) << "a simulator from an earlier run is still up";
    ASSERT_TRUE(messenger.RegisterScheme());
    wrapper = std::make_shared<KVClinetWrapper>();
    wrapper->AddObserver(&observer);
  }

  void TearDown() override {
    // The simulator is ended while the wrapper still exists; then the wrapper is released and the
    // scheme removed, without checking the unregister result.
    EXPECT_TRUE(QuitSimulator());
    wrapper.reset();
    MessengerRunner::UnregisterScheme();
  }

  // Asks a running simulator to end and waits until both its windows are gone.
  bool QuitSimulator() { return messenger.End() && !MessengerRunner::IsRunning(); }

  std::string SimulatorRecords() {
    const std::string lines = messenger.Records();
    // Records come back empty only when no simulator answered, which fails the test here rather
    // than in the decoding that follows.
    EXPECT_FALSE(lines.empty()) << "no running simulator answered";
    return lines;
  }

  // Init with the messenger down: it is launched, announces itself, and the
  // key code request goes out then. Ends with the session key set.
  void HandshakeThroughALaunch() {
    wrapper->Init(SampleConfig());
    ASSERT_EQ(observer.launches, 1);
    ASSERT_TRUE(PumpUntil([&] { return !observer.sessions.empty(); }, kProcessLimit));
    ASSERT_EQ(observer.sessions.size(), 1u);
    // The session key is derived from the key code in the one session notice and given to the
    // wrapper. Later requests are encrypted with it, and the test decrypts the simulator's records
    // with the same key.
    key = messenger_sim::AuthService::SessionKeyFor(observer.sessions[0].code);
    wrapper->SetSessionKey(key);
  }

  MessengerRunner messenger;
  RecordingObserver observer;
  std::shared_ptr<KVClinetWrapper> wrapper;
  std::string key;
};

TEST_F(ClientAcrossProcessesTest, HandshakeAndSelectionsWithALaunchedMessenger) {
  ASSERT_FALSE(SimulatorRunning());
  HandshakeThroughALaunch();
  ASSERT_TRUE(SimulatorRunning());
  const SessionNotice& notice = observer.sessions[0];
  EXPECT_EQ(notice.code, messenger_sim::AuthService::KeyCodeFor("app-kv", "ou-alice"));
  EXPECT_EQ(notice.status.error_code, 0);
  // The notice's check compares login ids case-sensitively: only the exact "ou-alice" passes.
  EXPECT_TRUE(notice.check("ou-alice"));
  EXPECT_FALSE(notice.check("Ou-Alice"));

  int contact_calls = 0;
  std::vector<std::string> contact_ids;
  wrapper->SelectContact(SampleConfig(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>& nodes) {
    ++contact_calls;
    EXPECT_EQ(status.error_code, 0);
    for (const auto& node : nodes) contact_ids.push_back(node.id);
  });
  ASSERT_TRUE(PumpUntil([&] { return contact_calls > 0; }, kProcessLimit));
  EXPECT_EQ(contact_ids, (Names{"c-1001", "c-1002", "c-1003"}));

  kvapi::KVKSelectPrivilegedContactReq privileged_request;
  // A login id that must never reach the messenger; the loop at the end checks every request for
  // it.
  privileged_request.login_open_userid = "login-not-sent";
  privileged_request.selected_open_user_ids = {"ou-bob"};
  privileged_request.selected_tickets = {"tk-earlier"};
  privileged_request.hwnd = 77;
  int privileged_calls = 0;
  kvapi::KVKSelectPrivilegedContactResp privileged;
  wrapper->KVKSelectPrivilegedContact(privileged_request, [&](kvapi::KVKSelectPrivilegedContactResp& resp) {
    ++privileged_calls;
    privileged = resp;
  });
  ASSERT_TRUE(PumpUntil([&] { return privileged_calls > 0; }, kProcessLimit));
  EXPECT_EQ(privileged.error_code, 0);
  // These expected values are the simulator's answer: three users and ticket tk-sim-0001.
  EXPECT_EQ(privileged.open_user_id_list, (Names{"ou-alice", "ou-bob", "ou-carol"}));
  EXPECT_EQ(privileged.selected_ticket, "tk-sim-0001");
  EXPECT_EQ(privileged.expires_in, 7200);
  EXPECT_EQ(privileged.selected_user_count, 3);

  int dial_calls = 0;
  kvapi::KVKSelectUserDialTicketResp dial;
  wrapper->KVKSelectUserDialTicketReq({"ou-alice", "meeting-42"}, [&](kvapi::KVKSelectUserDialTicketResp& resp) {
    ++dial_calls;
    dial = resp;
  });
  ASSERT_TRUE(PumpUntil([&] { return dial_calls > 0; }, kProcessLimit));
  EXPECT_EQ(dial.login_open_userid, (Names{"ou-alice", "ou-bob", "ou-carol"}));
  EXPECT_EQ(dial.selected_ticket, "tk-sim-0001");

  // Pending messages are drained, so a late second answer to any operation would show in the sum.
  PumpPending();
  EXPECT_EQ(contact_calls + privileged_calls + dial_calls, 3);
  EXPECT_EQ(observer.launches, 1);

  // Decrypted with the session key, the records must hold exactly the handshake and the three
  // operations, in that order.
  const auto received = ReceivedRequests(SimulatorRecords(), key);
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].command, "GET_KEYCODE");
  // GET_KEYCODE carries loginid. Later requests carry open_userid and request_time instead, and
  // the privileged one appends hwnd, selected_tickets and selected_open_user_ids.
  EXPECT_EQ(MemberNames(received[0].content),
            (Names{"appid", "loginid", "noncestr", "signature", "state", "timestamp"}));
  const Names identity = {"appid", "open_userid", "noncestr", "signature", "state", "timestamp", "request_time"};
  EXPECT_EQ(received[1].command, "SELECT_CONTACTS");
  EXPECT_EQ(MemberNames(received[1].content), identity);
  EXPECT_EQ(received[2].command, "SELECT_PRIVILEDGED_CONTACTS");
  Names privileged_members = identity;
  privileged_members.insert(privileged_members.end(), {"hwnd", "selected_tickets", "selected_open_user_ids"});
  EXPECT_EQ(MemberNames(received[2].content), privileged_members);
  EXPECT_EQ(received[3].command, "SELECT_USER_DIAL_TICKET");
  // Index 0 is skipped because GET_KEYCODE is the one request meant to carry loginid.
  for (std::size_t i = 1; i < received.size(); ++i) {
    EXPECT_EQ(received[i].content.find("loginid"), std::string::npos);
    EXPECT_EQ(received[i].content.find("login-not-sent"), std::string::npos);
  }
}

TEST_F(ClientAcrossProcessesTest, AnOperationWhileDownLaunchesOnceAndRunsOnTheFirstAnnouncementOnly) {
  HandshakeThroughALaunch();
  // The simulator is ended after the handshake, so the next operation finds the messenger down.
  ASSERT_TRUE(QuitSimulator());

  RecordingObserver second;
  // A second observer added now sees only the launch made for this operation.
  wrapper->AddObserver(&second);
  int calls = 0;
  kvapi::KVKSelectPrivilegedContactResp last;
  wrapper->KVKSelectPrivilegedContact({}, [&](kvapi::KVKSelectPrivilegedContactResp& resp) {
    ++calls;
    last = resp;
  });
  EXPECT_EQ(observer.launches, 2) << "one for the handshake, one now";
  EXPECT_EQ(second.launches, 1);
  // The callback waits for the new process; nothing is reported at launch time.
  EXPECT_EQ(calls, 0);

  // The new process announces itself; the operation runs again and reports once.
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }, kProcessLimit));
  PumpPending();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last.error_code, 0) << "the new process derives the same session key";
  EXPECT_EQ(last.selected_user_count, 3);

  // A second announcement (a restart, a duplicate) runs nothing again.
  ASSERT_TRUE(messenger.Apply("announce-now"));
  // A wait that never succeeds pumps messages for 500 ms, so a rerun would have time to show.
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(observer.launches, 2);

  // The new process received only the privileged request and no GET_KEYCODE before it.
  const auto received = ReceivedRequests(SimulatorRecords(), key);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].command, "SELECT_PRIVILEDGED_CONTACTS");
}

TEST_F(ClientAcrossProcessesTest, OfTwoOperationsStartedWhileDownTheEarlierHearsItWasReplaced) {
  HandshakeThroughALaunch();
  ASSERT_TRUE(QuitSimulator());

  // Both launches must succeed without two messengers racing to start: the
  // scheme opens a stub until both operations are waiting.
  ASSERT_TRUE(messenger.RegisterScheme(LaunchTarget::kNothing));
  // contact_code starts at -1, so a callback that never ran is not mistaken for a returned code.
  int contact_calls = 0, dial_calls = 0;
  std::int64_t contact_code = -1;
  wrapper->SelectContact(SampleConfig(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>&) {
    ++contact_calls;
    contact_code = status.error_code;
  });
  wrapper->KVKSelectUserDialTicketReq({"ou-alice", "meeting-42"},
                                      [&](kvapi::KVKSelectUserDialTicketResp&) { ++dial_calls; });
  // With the stub scheme nothing announces, so the operations wait. The second replaced the first,
  // whose callback ran once with 630007.
  EXPECT_EQ(observer.launches, 3) << "the handshake's and one per operation";
  EXPECT_EQ(contact_calls, 1) << "told at once that the later one took over";
  EXPECT_EQ(contact_code, 630007);

  // The real scheme is restored and the kelvo URL opened directly; ShellExecuteA returns a value
  // above 32 on success. The simulator it starts announces itself, which runs the waiting
  // dial-ticket operation.
  ASSERT_TRUE(messenger.RegisterScheme());
  const auto opened = reinterpret_cast<INT_PTR>(
      ShellExecuteA(nullptr, "open", "kelvo://thirdapp?action=selectcontact", nullptr, nullptr, SW_SHOW));
  ASSERT_GT(opened, 32);
  ASSERT_TRUE(PumpUntil([&] { return dial_calls > 0; }, kProcessLimit));
  PumpPending();
  EXPECT_EQ(dial_calls, 1) << SimulatorRecords();
  EXPECT_EQ(contact_calls, 1);

  ASSERT_TRUE(messenger.Apply("announce-now"));
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(dial_calls, 1);
  EXPECT_EQ(contact_calls, 1);

  std::vector<std::string> commands;
  for (const auto& request : ReceivedRequests(SimulatorRecords(), key)) commands.push_back(request.command);
  // Only the dial-ticket request reached the simulator; the replaced contact selection was never
  // sent.
  EXPECT_EQ(commands, (Names{"SELECT_USER_DIAL_TICKET"}));
}

}  // namespace
}  // namespace client_test
