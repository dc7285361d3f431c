// The handshake and the session gate, through the public facade.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_fixture.h"

namespace client_test {
namespace {

// Expected member names in written order. The test compares them as vectors, so order matters as
// well as membership.
const Names kKeyCodeMembers = {"appid", "loginid", "noncestr", "signature", "state", "timestamp"};
const Names kIdentityMembers = {"appid", "open_userid", "noncestr", "signature", "state", "timestamp", "request_time"};

// names is taken by value, so the caller's list is copied before more is appended.
Names Plus(Names names, const Names& more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

using ClientSessionTest = ClientFixture;

// One Init sends one GET_KEYCODE request and gives every observer one session notice, carrying the
// code the simulator's auth service derives for this app and user. The notice's check accepts only
// the exact stored open_userid, rejecting other case, lengths, a trailing space and an embedded
// zero byte. It consults the live client, so once the wrapper is destroyed it returns false.
TEST_F(ClientSessionTest, InitSendsOneKeyCodeRequestAndEveryObserverGetsTheCode) {
  RecordingObserver second;
  wrapper->AddObserver(&second);
  wrapper->Init(SampleConfig());

  const auto received = Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].command, "GET_KEYCODE");
  EXPECT_EQ(received[0].app_id, "app-kv");
  EXPECT_EQ(received[0].envelope_keys, (Names{"reqid", "app_id", "command", "content"}));
  EXPECT_EQ(MemberNames(received[0].content), kKeyCodeMembers);
  EXPECT_EQ(received[0].content,
            R"({"appid":"app-kv","loginid":"ou-alice","noncestr":"nonce-1","signature":"sig-1","state":"",)"
            R"("timestamp":1700000000})");

  // Derived separately from the same app and user. It must be non-empty so that an empty code
  // cannot match by accident.
  const std::string expected_code = messenger_sim::AuthService::KeyCodeFor("app-kv", "ou-alice");
  ASSERT_FALSE(expected_code.empty());
  for (RecordingObserver* each : {&observer, &second}) {
    ASSERT_EQ(each->sessions.size(), 1u);
    const SessionNotice& notice = each->sessions[0];
    EXPECT_EQ(notice.code, expected_code);
    EXPECT_EQ(notice.status.error_code, 0);
    EXPECT_EQ(notice.status.error_message, "");
    ASSERT_TRUE(notice.check);
    EXPECT_TRUE(notice.check("ou-alice"));
    EXPECT_FALSE(notice.check("OU-ALICE")) << "case-sensitive";
    EXPECT_FALSE(notice.check("ou-alic"));
    EXPECT_FALSE(notice.check("ou-alice "));
    EXPECT_FALSE(notice.check(std::string("ou-alice\0", 9)));
    EXPECT_FALSE(notice.check("ou-bob"));
  }

  // Copied before the reset so the check outlives the client it came from.
  const auto check = observer.sessions[0].check;
  wrapper.reset();
  EXPECT_FALSE(check("ou-alice")) << "the client is gone";
}

// With the session open, each selection returns what the simulator's directory holds, one report
// each, and sends its content in a fixed member order. CountingClock yields rising times, and the
// three request_time values climb by one from the start value, showing the clock is read once per
// request.
TEST_F(ClientSessionTest, SelectionsAfterTheSessionKeyReturnWhatTheMessengerSelected) {
  OpenSession();
  sim.recorder().Clear();
  CountingClock clock(1700000100);
  const auto& directory = sim.directory();

  ContactsReport contacts;
  wrapper->SelectContact(SampleConfig(), contacts.Callback());
  ASSERT_TRUE(PumpUntil([&] { return contacts.calls > 0; }));
  EXPECT_EQ(contacts.status.error_code, 0);
  EXPECT_EQ(contacts.Ids(), (Names{"c-1001", "c-1002", "c-1003"}));
  for (const auto& node : contacts.nodes) {
    EXPECT_EQ(node.type, 0);
    EXPECT_EQ(node.extra, "");
  }

  PrivilegedReport privileged;
  wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), privileged.Callback());
  ASSERT_TRUE(PumpUntil([&] { return privileged.calls > 0; }));
  EXPECT_EQ(privileged.resp.error_code, 0);
  EXPECT_EQ(privileged.resp.open_user_id_list, directory.OpenUserIds());
  EXPECT_EQ(privileged.resp.selected_ticket, directory.ticket());
  EXPECT_EQ(privileged.resp.expires_in, directory.expires_in());
  EXPECT_EQ(privileged.resp.selected_user_count, 3);

  DialTicketReport dial;
  wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), dial.Callback());
  ASSERT_TRUE(PumpUntil([&] { return dial.calls > 0; }));
  EXPECT_EQ(dial.resp.error_code, 0);
  EXPECT_EQ(dial.resp.login_open_userid, directory.OpenUserIds());
  EXPECT_EQ(dial.resp.selected_ticket, directory.ticket());
  EXPECT_EQ(dial.resp.expires_in, directory.expires_in());

  EXPECT_EQ(contacts.calls + privileged.calls + dial.calls, 3) << "one report each";

  const auto received = Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].command, "SELECT_CONTACTS");
  EXPECT_EQ(received[1].command, "SELECT_PRIVILEDGED_CONTACTS");
  EXPECT_EQ(received[2].command, "SELECT_USER_DIAL_TICKET");
  EXPECT_EQ(MemberNames(received[0].content), kIdentityMembers);
  EXPECT_EQ(MemberNames(received[1].content),
            Plus(kIdentityMembers, {"hwnd", "selected_tickets", "selected_open_user_ids"}));
  EXPECT_EQ(MemberNames(received[2].content), Plus(kIdentityMembers, {"login_open_userid", "meeting_id"}));
  const std::string identity =
      R"({"appid":"app-kv","open_userid":"ou-alice","noncestr":"nonce-1","signature":"sig-1","state":"",)"
      R"("timestamp":1700000000,)";
  // "request_time" is read anew for each request.
  EXPECT_EQ(received[0].content, identity + R"("request_time":1700000100})");
  EXPECT_EQ(received[1].content, identity + R"("request_time":1700000101,"hwnd":4295011277,)"
                                            R"("selected_tickets":["tk-earlier"],)"
                                            R"("selected_open_user_ids":["ou-bob","ou-carol"]})");
  EXPECT_EQ(received[2].content,
            identity + R"("request_time":1700000102,"login_open_userid":"ou-alice","meeting_id":"meeting-42"})");
  // No selection uses the key-code name loginid. The login id set on the sample privileged request
  // is not sent either.
  for (const auto& request : received) {
    EXPECT_EQ(request.app_id, "app-kv");
    EXPECT_EQ(request.content.find("loginid"), std::string::npos);
    EXPECT_EQ(request.content.find("login-not-sent"), std::string::npos);
  }
}

// The Config passed to SelectContact is not used for the content or the envelope app_id; both come
// from what Init stored.
TEST_F(ClientSessionTest, SelectContactBuildsFromTheStoredIdentityNotItsArgument) {
  OpenSession();
  sim.recorder().Clear();
  kvapi::Config other = SampleConfig();
  other.open_userid = "ou-mallory";
  other.appid = "app-other";
  ContactsReport contacts;
  wrapper->SelectContact(other, contacts.Callback());
  ASSERT_TRUE(PumpUntil([&] { return contacts.calls > 0; }));
  const auto received = Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].content.find(R"("open_userid":"ou-alice")"), std::string::npos);
  EXPECT_EQ(received[0].content.find("mallory"), std::string::npos);
  EXPECT_EQ(received[0].app_id, "app-kv");
}

// Each selection reports 630001 at once, before returning; nothing goes out.
void ExpectGateClosed(KVClinetWrapper& wrapper, const messenger_sim::Simulator& sim) {
  // Counted first so the end can prove no record was added by any of the three calls.
  const std::size_t records = sim.recorder().records().size();

  ContactsReport contacts;
  wrapper.SelectContact(SampleConfig(), contacts.Callback());
  EXPECT_EQ(contacts.calls, 1) << "at once";
  EXPECT_EQ(contacts.status.error_code, 630001);
  EXPECT_EQ(contacts.status.error_message, "");
  EXPECT_TRUE(contacts.nodes.empty());

  PrivilegedReport privileged;
  wrapper.KVKSelectPrivilegedContact(SamplePrivilegedRequest(), privileged.Callback());
  EXPECT_EQ(privileged.calls, 1) << "at once";
  EXPECT_EQ(privileged.resp.error_code, 630001);
  EXPECT_EQ(privileged.resp.error_message, "");
  EXPECT_TRUE(privileged.resp.open_user_id_list.empty());
  EXPECT_EQ(privileged.resp.selected_ticket, "");
  EXPECT_EQ(privileged.resp.expires_in, 0);
  EXPECT_EQ(privileged.resp.selected_user_count, 0);

  DialTicketReport dial;
  wrapper.KVKSelectUserDialTicketReq(SampleDialRequest(), dial.Callback());
  EXPECT_EQ(dial.calls, 1) << "at once";
  EXPECT_EQ(dial.resp.error_code, 630001);
  EXPECT_EQ(dial.resp.error_message, "");
  EXPECT_TRUE(dial.resp.login_open_userid.empty());
  EXPECT_EQ(dial.resp.selected_ticket, "");

  // Pumping after the synchronous reports shows that no queued second report follows.
  PumpPending();
  EXPECT_EQ(contacts.calls + privileged.calls + dial.calls, 3) << "no second report";
  EXPECT_EQ(sim.recorder().records().size(), records) << "nothing sent";
}

// The gate is closed both before any Init and after a key code arrives but before a session key is
// set.
TEST_F(ClientSessionTest, BeforeASessionKeySelectionsReportAtOnceAndSendNothing) {
  ExpectGateClosed(*wrapper, sim);  // not even configured
  wrapper->Init(SampleConfig());
  ASSERT_EQ(observer.sessions.size(), 1u);
  ExpectGateClosed(*wrapper, sim);  // key code handed over, no key yet
}

TEST_F(ClientSessionTest, BeforeASessionKeyNothingIsLaunched) {
  // The simulator is stopped and set to announce, and a messenger runner is registered, so any
  // launch attempt would bring a messenger up. With the gate closed none may happen: no launch
  // notice, no started simulator and no IPC window.
  sim.Stop();
  sim.set_announce(true);
  messenger_sim::MessengerRunner messenger;  // a launch would bring one up
  ASSERT_TRUE(messenger.RegisterScheme());
  ExpectGateClosed(*wrapper, sim);
  PumpPending();
  EXPECT_EQ(observer.launches, 0);
  EXPECT_FALSE(sim.started());
  EXPECT_EQ(FindWindowW(L"Norvane.Kelvo.IPC-Kelvo", nullptr), nullptr);
}

// An empty key closes the gate again, so selections report at once and send nothing. Setting the
// earlier key reopens it, and the directory's three contacts come back.
TEST_F(ClientSessionTest, AnEmptyKeyAfterAValidOneClosesTheGateAgain) {
  OpenSession();
  ContactsReport open;
  wrapper->SelectContact(SampleConfig(), open.Callback());
  ASSERT_TRUE(PumpUntil([&] { return open.calls > 0; }));
  EXPECT_EQ(open.status.error_code, 0);

  wrapper->SetSessionKey("");
  ExpectGateClosed(*wrapper, sim);

  wrapper->SetSessionKey(key);
  ContactsReport reopened;
  wrapper->SelectContact(SampleConfig(), reopened.Callback());
  ASSERT_TRUE(PumpUntil([&] { return reopened.calls > 0; }));
  EXPECT_EQ(reopened.status.error_code, 0);
  EXPECT_EQ(reopened.nodes.size(), 3u);
}

TEST_F(ClientSessionTest, ASessionKeySetBeforeInitOpensTheGate) {
  // A key set before Init still opens the gate. The simulator is told to trust it, so the
  // selection is sent and any result other than 630001 passes.
  const std::string early_key = messenger_sim::AuthService::SessionKeyFor("app-kv", "ou-alice");
  sim.TrustSessionKey(early_key);
  wrapper->SetSessionKey(early_key);
  ContactsReport contacts;
  wrapper->SelectContact(SampleConfig(), contacts.Callback());
  ASSERT_TRUE(PumpUntil([&] { return contacts.calls > 0; }));
  EXPECT_NE(contacts.status.error_code, 630001) << "sent, not gated";
}

TEST_F(ClientSessionTest, EmptyCallbacksAreSkippedOnEveryPath) {
  // Empty std::function callbacks must not be invoked on the gate's at-once path or on a delivered
  // reply. The three requests are still sent.
  const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)> no_contacts;
  const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)> no_privileged;
  const std::function<void(kvapi::KVKSelectUserDialTicketResp&)> no_dial;
  // The session gate's at-once report.
  EXPECT_NO_THROW(wrapper->SelectContact(SampleConfig(), no_contacts));
  EXPECT_NO_THROW(wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), no_privileged));
  EXPECT_NO_THROW(wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), no_dial));

  OpenSession();
  sim.recorder().Clear();
  EXPECT_NO_THROW(wrapper->SelectContact(SampleConfig(), no_contacts));
  EXPECT_NO_THROW(wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), no_privileged));
  EXPECT_NO_THROW(wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), no_dial));
  EXPECT_NO_THROW(PumpPending());
  EXPECT_EQ(Received().size(), 3u) << "the requests still go out";
}

TEST_F(ClientSessionTest, ACallbackThatThrowsDoesNotUnwindIntoTheCaller) {
  // A throwing callback on the gate path or on a delivered reply must not unwind out of
  // SelectContact, KVKSelectPrivilegedContact or PumpPending.
  auto throwing = [](auto&&...) { throw std::runtime_error("host failure"); };
  EXPECT_NO_THROW(wrapper->SelectContact(SampleConfig(), throwing));
  OpenSession();
  EXPECT_NO_THROW(wrapper->SelectContact(SampleConfig(), throwing));
  EXPECT_NO_THROW(wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), throwing));
  EXPECT_NO_THROW(PumpPending());
  // The client still works afterwards.
  ContactsReport contacts;
  wrapper->SelectContact(SampleConfig(), contacts.Callback());
  ASSERT_TRUE(PumpUntil([&] { return contacts.calls > 0; }));
  EXPECT_EQ(contacts.status.error_code, 0);
}

// Each Init sends its own key-code request and notice. The earlier notice's check follows the
// identity the second Init stored, so it now accepts only the second user.
TEST_F(ClientSessionTest, TwoInitsSendTwoKeyCodeRequestsAndNotifyTwice) {
  wrapper->Init(SampleConfig());
  kvapi::Config second = SampleConfig();
  second.open_userid = "ou-bob";
  wrapper->Init(second);
  const auto received = Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].command, "GET_KEYCODE");
  EXPECT_EQ(received[1].command, "GET_KEYCODE");
  EXPECT_NE(received[1].content.find(R"("loginid":"ou-bob")"), std::string::npos);
  ASSERT_EQ(observer.sessions.size(), 2u);
  // The check follows the stored identity, which the second Init replaced.
  EXPECT_FALSE(observer.sessions[0].check("ou-alice"));
  EXPECT_TRUE(observer.sessions[0].check("ou-bob"));
}

// Envelope errors, content errors and undecryptable answers each reach the session notice with an
// empty code and their own status, 630001 for the last. The check still works after a failure. An
// unanswered request gives no notice, even after pumping.
TEST_F(ClientSessionTest, KeyCodeErrorsReachFetchSessionWithAnEmptyCode) {
  ASSERT_TRUE(sim.Apply("next 1 envelope-error 77 key code denied", nullptr));
  wrapper->Init(SampleConfig());
  ASSERT_EQ(observer.sessions.size(), 1u);
  EXPECT_EQ(observer.sessions[0].code, "");
  EXPECT_EQ(observer.sessions[0].status.error_code, 77);
  EXPECT_EQ(observer.sessions[0].status.error_message, "key code denied");
  EXPECT_TRUE(observer.sessions[0].check("ou-alice")) << "the check works after a failure too";

  ASSERT_TRUE(sim.Apply("next 1 content-error 5 inner", nullptr));
  wrapper->Init(SampleConfig());
  ASSERT_EQ(observer.sessions.size(), 2u);
  EXPECT_EQ(observer.sessions[1].code, "");
  EXPECT_EQ(observer.sessions[1].status.error_code, 5);
  EXPECT_EQ(observer.sessions[1].status.error_message, "inner");

  ASSERT_TRUE(sim.Apply("next 1 undecryptable", nullptr));
  wrapper->Init(SampleConfig());
  ASSERT_EQ(observer.sessions.size(), 3u);
  EXPECT_EQ(observer.sessions[2].code, "");
  EXPECT_EQ(observer.sessions[2].status.error_code, 630001);

  ASSERT_TRUE(sim.Apply("next 1 no-answer", nullptr));
  wrapper->Init(SampleConfig());
  PumpPending();
  EXPECT_EQ(observer.sessions.size(), 3u) << "no answer, no notice";
}

// With only the main window present, Init reports 4 before returning. After a key is set, a
// selection also reports 4 at once. The main window counts as a running messenger, so no launch is
// attempted.
TEST_F(ClientSessionTest, MainWindowWithoutIpcWindowReportsFourAtOnce) {
  sim.SetWindowSet(messenger_sim::WindowSet::kMainOnly);
  wrapper->Init(SampleConfig());
  ASSERT_EQ(observer.sessions.size(), 1u) << "inside Init";
  EXPECT_EQ(observer.sessions[0].code, "");
  EXPECT_EQ(observer.sessions[0].status.error_code, 4);

  wrapper->SetSessionKey("0123456789abcdef0123456789abcdef");
  PrivilegedReport privileged;
  wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), privileged.Callback());
  EXPECT_EQ(privileged.calls, 1);
  EXPECT_EQ(privileged.resp.error_code, 4);
  EXPECT_EQ(observer.launches, 0) << "the messenger counts as running";
}

}  // namespace
}  // namespace client_test
