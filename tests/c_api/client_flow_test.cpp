// The messenger client's whole flow through the C face: the handshake, the
// three selections with their results, launches, renewal and close.

#include <gtest/gtest.h>

#include "c_api_fixture.h"
#include "kelvo_sdk/c_api/client_registry.h"
#include "messenger_sim/auth_service.h"

namespace c_api_test {
namespace {

using messenger_sim::PumpUntil;

// kelvo_api_version packs the major number in bits 16 and up and the minor in the low 16 bits, so
// the shift and the mask split the header's combined value.
TEST(CApiVersion, TheLoadedLibraryReportsTheHeadersVersion) {
  EXPECT_EQ(kelvo_api_version(), KELVO_C_API_VERSION);
  EXPECT_EQ(kelvo_api_version() >> 16, KELVO_C_API_VERSION_MAJOR);
  EXPECT_EQ(kelvo_api_version() & 0xffff, KELVO_C_API_VERSION_MINOR);
}

TEST(CApiText, EveryStatusAndEveryOwnCodeHasWordsAndOtherCodesNone) {
  // Treats the statuses as a contiguous range from KELVO_OK to KELVO_ERROR_NO_WINDOW, and each
  // must have non-empty text; a value outside it, such as 99, gets "unknown status".
  for (int status = KELVO_OK; status <= KELVO_ERROR_NO_WINDOW; ++status) {
    SCOPED_TRACE(status);
    EXPECT_STRNE(kelvo_status_text(static_cast<kelvo_status>(status)), "");
  }
  EXPECT_STREQ(kelvo_status_text(static_cast<kelvo_status>(99)), "unknown status");
  for (const std::int64_t code :
       {KELVO_RESULT_IPC_MISSING, KELVO_RESULT_NO_SESSION, KELVO_RESULT_NO_OPEN_USER_ID, KELVO_RESULT_LAUNCH_FAILED,
        KELVO_RESULT_MESSENGER_GONE, KELVO_RESULT_REPLACED, KELVO_RESULT_CANCELLED, KELVO_RESULT_LAUNCH_TIMEOUT}) {
    SCOPED_TRACE(code);
    EXPECT_STRNE(kelvo_result_text(code), "");
  }
  // Codes outside the library's own list, messenger codes and -1 among them, get an empty text.
  for (const std::int64_t code : {1, 40010, 630002, 630010, -1}) EXPECT_STREQ(kelvo_result_text(code), "") << code;
}

using CClientFlowTest = CClientFixture;

TEST_F(CClientFlowTest, KeyCodeArrivesWithTheMessengersCodeAndTheUserCheckFollowsTheConfig) {
  int matches = -1;
  // Before any key code has arrived, the user check is refused with KELVO_ERROR_NOT_READY.
  EXPECT_EQ(kelvo_client_check_user(client, "ou-alice", &matches), KELVO_ERROR_NOT_READY);
  ASSERT_EQ(kelvo_client_request_key_code(client), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return !log.key_codes.empty(); }));
  ASSERT_EQ(log.key_codes.size(), 1u);
  EXPECT_EQ(log.key_codes[0].error_code, 0);
  EXPECT_EQ(log.key_codes[0].error_message, "");
  EXPECT_EQ(log.key_codes[0].key_code, messenger_sim::AuthService::KeyCodeFor("app-kv", "ou-alice"));

  ASSERT_EQ(kelvo_client_check_user(client, "ou-alice", &matches), KELVO_OK);
  EXPECT_EQ(matches, 1);
  // The comparison is exact: the upper-case id gives 0 matches.
  ASSERT_EQ(kelvo_client_check_user(client, "OU-ALICE", &matches), KELVO_OK);
  EXPECT_EQ(matches, 0);
}

TEST_F(CClientFlowTest, SelectionsAfterTheHandshakeDeliverIdsTicketAndExpiry) {
  // The ticket and expiry set on the simulator's directory are expected back unchanged in both
  // results that carry a ticket.
  sim.directory().set_ticket("tk-c-face");
  sim.directory().set_expires_in(600);
  OpenSession();

  SelectionReport contacts;
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &contacts), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return contacts.calls > 0; }));
  EXPECT_EQ(contacts.error_code, 0);
  EXPECT_EQ(contacts.ids, (Names{"c-1001", "c-1002", "c-1003"}));

  const char* selected[] = {"ou-bob"};
  const char* tickets[] = {"tk-earlier"};
  // The window value is arbitrary here; the ids and the count of 3 in the result come from the
  // simulator.
  const kelvo_privileged_contacts_request request = PrivilegedRequest(0x10abc, selected, 1, tickets, 1);
  SelectionReport privileged;
  ASSERT_EQ(kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &privileged), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return privileged.calls > 0; }));
  EXPECT_EQ(privileged.error_code, 0);
  EXPECT_EQ(privileged.ids, (Names{"ou-alice", "ou-bob", "ou-carol"}));
  EXPECT_EQ(privileged.ticket, "tk-c-face");
  EXPECT_EQ(privileged.expires_in, 600);
  EXPECT_EQ(privileged.selected_user_count, 3);

  SelectionReport dial;
  ASSERT_EQ(kelvo_client_select_user_dial_ticket(client, "meeting-42", &RecordDialTicket, &dial), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return dial.calls > 0; }));
  EXPECT_EQ(dial.error_code, 0);
  EXPECT_EQ(dial.ids, (Names{"ou-alice", "ou-bob", "ou-carol"}));
  EXPECT_EQ(dial.ticket, "tk-c-face");
  EXPECT_EQ(dial.expires_in, 600);
  // Each selection called back exactly once.
  EXPECT_EQ(contacts.calls + privileged.calls + dial.calls, 3);
}

TEST_F(CClientFlowTest, TheRequestCarriesTheHostsInputAndTheConfiguredUser) {
  OpenSession();
  const char* selected[] = {"ou-bob", "ou-carol"};
  // 0x8000abcd has its top bit set; it must reach the messenger as 2147527629, the unsigned value,
  // not as a negative number.
  const kelvo_privileged_contacts_request request = PrivilegedRequest(0x8000abcdu, selected, 2, nullptr, 0);
  SelectionReport privileged;
  ASSERT_EQ(kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &privileged), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return privileged.calls > 0; }));
  const std::string key = messenger_sim::AuthService::SessionKeyFor(log.key_codes.back().key_code);
  // Reads the recorded traffic back with the session key to get the JSON content of each request.
  const auto received = kvapi_test::ReceivedRequests(sim.recorder().ToJsonLines(), key);
  ASSERT_FALSE(received.empty());
  const std::string& content = received.back().content;
  EXPECT_NE(content.find(R"("selected_open_user_ids":["ou-bob","ou-carol"])"), std::string::npos) << content;
  // Null tickets with a count of 0 go out as an empty array.
  EXPECT_NE(content.find(R"("selected_tickets":[])"), std::string::npos) << content;
  EXPECT_NE(content.find(R"("hwnd":2147527629)"), std::string::npos) << content;
  // open_userid comes from the config, not from the host's request.
  EXPECT_NE(content.find(R"("open_userid":"ou-alice")"), std::string::npos) << content;
}

// Without a session key the callbacks run inside the select calls: each count is 1 with no pumping
// at all.
TEST_F(CClientFlowTest, WithoutASessionKeyEachSelectionAnswers630001BeforeItReturns) {
  SelectionReport contacts, privileged, dial;
  const kelvo_privileged_contacts_request request = PrivilegedRequest(0, nullptr, 0, nullptr, 0);
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &contacts), KELVO_OK);
  ASSERT_EQ(kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &privileged), KELVO_OK);
  ASSERT_EQ(kelvo_client_select_user_dial_ticket(client, "m-1", &RecordDialTicket, &dial), KELVO_OK);
  for (const SelectionReport* report : {&contacts, &privileged, &dial}) {
    EXPECT_EQ(report->calls, 1);
    EXPECT_EQ(report->error_code, 630001);
    EXPECT_TRUE(report->ids.empty());
  }
}

TEST_F(CClientFlowTest, MessengerErrorsReachTheResultWithTheirMessage) {
  OpenSession();
  // The next single request is answered with an envelope error; its code and message must pass
  // through unchanged, and the ticket stays empty.
  sim.script().SetForNext(1, {messenger_sim::Action::kEnvelopeError, 70001, "busy"});
  SelectionReport dial;
  ASSERT_EQ(kelvo_client_select_user_dial_ticket(client, "m-1", &RecordDialTicket, &dial), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return dial.calls > 0; }));
  EXPECT_EQ(dial.error_code, 70001);
  EXPECT_EQ(dial.error_message, "busy");
  EXPECT_EQ(dial.ticket, "");
}

// A key set from inside the key_code handler must take effect, which the later successful
// selection shows.
TEST_F(CClientFlowTest, TheSessionKeyCanBeSetFromInsideTheKeyCodeHandler) {
  log.on_key_code = [&] {
    const std::string key = messenger_sim::AuthService::SessionKeyFor(log.key_codes.back().key_code);
    EXPECT_EQ(kelvo_client_set_session_key(client, key.c_str()), KELVO_OK);
  };
  ASSERT_EQ(kelvo_client_request_key_code(client), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return !log.key_codes.empty(); }));
  SelectionReport contacts;
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &contacts), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return contacts.calls > 0; }));
  EXPECT_EQ(contacts.error_code, 0);
}

TEST_F(CClientFlowTest, AnEmptySessionKeyClosesTheSessionAgain) {
  OpenSession();
  // An empty key drops the session, so the next selection answers 630001 at once, as it does
  // before the handshake.
  ASSERT_EQ(kelvo_client_set_session_key(client, ""), KELVO_OK);
  SelectionReport contacts;
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &contacts), KELVO_OK);
  EXPECT_EQ(contacts.calls, 1);
  EXPECT_EQ(contacts.error_code, 630001);
}

TEST_F(CClientFlowTest, AMessengerThatIsDownIsLaunchedAndTheKeyCodeFollowsItsAnnouncement) {
  // With the simulator stopped there is no messenger to talk to, so request_key_code launches one
  // and reports that through messenger_launched, not key_code.
  sim.Stop();
  sim.set_announce(false);  // the test announces, the same on every platform
  // "kelvo:" URLs open, but start nothing: the test brings the messenger up.
  messenger_sim::MessengerRunner launcher;
  ASSERT_TRUE(launcher.RegisterScheme(messenger_sim::LaunchTarget::kNothing));
  ASSERT_EQ(kelvo_client_request_key_code(client), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return log.launches > 0; }));
  EXPECT_EQ(log.launches, 1);
  EXPECT_TRUE(log.key_codes.empty());

  // The key code follows only after the messenger is back and announces itself, and the launch
  // count stays 1 because no second launch happens.
  messenger_sim::PumpPending();  // the launch itself
  ASSERT_TRUE(sim.Start());
  ASSERT_TRUE(sim.Announce());
  ASSERT_TRUE(PumpUntil([&] { return !log.key_codes.empty(); }));
  EXPECT_EQ(log.launches, 1);
  ASSERT_EQ(log.key_codes.size(), 1u);
  EXPECT_EQ(log.key_codes[0].error_code, 0);
  EXPECT_EQ(log.key_codes[0].key_code, messenger_sim::AuthService::KeyCodeFor("app-kv", "ou-alice"));
}

TEST_F(CClientFlowTest, CloseAnswersAPendingCallbackOnceAndALateAnswerFindsNothing) {
  OpenSession();
  // The next answer is held back, so the selection is still pending when the client is closed.
  sim.script().SetForNext(1, {messenger_sim::Action::kLate, 0, ""});
  SelectionReport contacts;
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &contacts), KELVO_OK);
  ASSERT_EQ(sim.held_count(), 1u);
  // Close itself answers the pending callback, with KELVO_RESULT_CANCELLED and its text.
  ASSERT_EQ(kelvo_client_close(client), KELVO_OK);
  EXPECT_EQ(contacts.calls, 1);
  EXPECT_EQ(contacts.error_code, KELVO_RESULT_CANCELLED);
  EXPECT_EQ(contacts.error_message, kelvo_result_text(KELVO_RESULT_CANCELLED));
  // Releasing the held answer after close must not call the callback a second time.
  sim.FlushHeld();
  messenger_sim::PumpPending();
  EXPECT_EQ(contacts.calls, 1);
}

// A second client from the same config starts without a session: its selection answers 630001 at
// once while the first client's session stays open, and neither log gets the other's events.
TEST_F(CClientFlowTest, TwoClientsKeepTheirOwnSessions) {
  OpenSession();
  HandlerLog other_log;
  const kelvo_config config = SampleCConfig();
  const kelvo_handlers handlers = RecordingHandlers(&other_log);
  kelvo_client* other = nullptr;
  ASSERT_EQ(kelvo_client_open(&config, &handlers, &other), KELVO_OK);
  EXPECT_NE(other, client);
  SelectionReport without_key;
  ASSERT_EQ(kelvo_client_select_contacts(other, &RecordContacts, &without_key), KELVO_OK);
  EXPECT_EQ(without_key.error_code, 630001);
  EXPECT_TRUE(log.key_codes.size() == 1u && other_log.key_codes.empty());
  EXPECT_EQ(kelvo_client_close(other), KELVO_OK);
}

}  // namespace
}  // namespace c_api_test
