// Bad input to the C face gets a defined status, never a crash: null, made-up
// and closed handles, null strings, records and callbacks, bad counts, a
// close from inside a callback and a call from a foreign thread.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "c_api_fixture.h"

namespace c_api_test {
namespace {

using messenger_sim::PumpUntil;

// No-op result callbacks: a callback must be non-null to get past the argument checks, but the
// handle tests only look at the returned status, so nothing needs recording.
void KELVO_CALL IgnoreContacts(void*, const kelvo_contacts_result*) {}
void KELVO_CALL IgnorePrivileged(void*, const kelvo_privileged_contacts_result*) {}
void KELVO_CALL IgnoreDialTicket(void*, const kelvo_dial_ticket_result*) {}

// Every entry point that takes a client, called with well-formed arguments.
struct HandleCall {
  // Label shown by SCOPED_TRACE when an entry's status is wrong.
  const char* name;
  // Takes the handle under test and returns the entry point's status; every other argument is
  // fixed and well formed, so only the handle decides the outcome.
  std::function<kelvo_status(kelvo_client*)> call;
};

// Builds a fresh list on each call; the thread test compares its length with the number of
// statuses the other thread collected.
std::vector<HandleCall> EveryHandleCall() {
  // Static, so the pointer captured by the privileged lambda stays valid after this function
  // returns; zero counts with null arrays pass the argument checks, as the flow tests show with
  // the same request.
  static const kelvo_privileged_contacts_request request = PrivilegedRequest(0, nullptr, 0, nullptr, 0);
  return {
      {"request_key_code", [](kelvo_client* c) { return kelvo_client_request_key_code(c); }},
      {"check_user",
       [](kelvo_client* c) {
         // Each call gets its own out value, which the tests never read.
         int matches = 0;
         return kelvo_client_check_user(c, "ou-alice", &matches);
       }},
      {"set_session_key", [](kelvo_client* c) { return kelvo_client_set_session_key(c, "k"); }},
      {"select_contacts", [](kelvo_client* c) { return kelvo_client_select_contacts(c, &IgnoreContacts, nullptr); }},
      {"select_privileged_contacts",
       [](kelvo_client* c) {
         return kelvo_client_select_privileged_contacts(c, &request, &IgnorePrivileged, nullptr);
       }},
      {"select_user_dial_ticket",
       [](kelvo_client* c) { return kelvo_client_select_user_dial_ticket(c, "m", &IgnoreDialTicket, nullptr); }},
      {"close", [](kelvo_client* c) { return kelvo_client_close(c); }},
  };
}

// Opens and closes one client to get a handle the library has seen and retired, then checks that
// every entry point gives three distinct statuses for null, closed and never-issued handles.
TEST(CApiHandles, NullMadeUpAndClosedHandlesAreToldApart) {
  HandlerLog log;
  const kelvo_config config = SampleCConfig();
  const kelvo_handlers handlers = RecordingHandlers(&log);
  kelvo_client* closed = nullptr;
  ASSERT_EQ(kelvo_client_open(&config, &handlers, &closed), KELVO_OK);
  ASSERT_EQ(kelvo_client_close(closed), KELVO_OK);

  // Two pointers open never returned: a stack address, and the closed handle plus one byte, which
  // sits right beside a handle that was once valid; both must be answered as unknown, not closed.
  int on_the_stack = 0;
  kelvo_client* made_up[] = {reinterpret_cast<kelvo_client*>(&on_the_stack),
                             reinterpret_cast<kelvo_client*>(reinterpret_cast<std::uintptr_t>(closed) + 1)};
  for (const HandleCall& entry : EveryHandleCall()) {
    SCOPED_TRACE(entry.name);
    // The same three checks run for every entry, close included, so close on a closed or unknown
    // handle reports that status instead of closing anything.
    EXPECT_EQ(entry.call(nullptr), KELVO_ERROR_NULL_HANDLE);
    EXPECT_EQ(entry.call(closed), KELVO_ERROR_CLOSED);
    for (kelvo_client* handle : made_up) EXPECT_EQ(entry.call(handle), KELVO_ERROR_UNKNOWN_HANDLE);
  }
  // Only null, closed and made-up handles were used, and none of them produced a key code event.
  EXPECT_TRUE(log.key_codes.empty());
}

// Each config string is nulled in turn, then the config, the handlers, the key_code handler and
// the out pointer; every case must get KELVO_ERROR_NULL_ARGUMENT.
TEST(CApiOpen, MissingConfigHandlersOrStringsAreRefusedAndNothingIsHandedOut) {
  HandlerLog log;
  const kelvo_config good = SampleCConfig();
  const kelvo_handlers handlers = RecordingHandlers(&log);
  // Only key_code is cleared; the next test shows messenger_launched may be null, so key_code is
  // the handler open requires.
  kelvo_handlers without_key_code = handlers;
  without_key_code.key_code = nullptr;

  std::vector<std::pair<const char*, kelvo_config>> configs;
  for (const char* field : {"app_id", "open_user_id", "nonce", "signature", "state"}) {
    kelvo_config bad = good;
    const std::string name = field;
    if (name == "app_id") bad.app_id = nullptr;
    if (name == "open_user_id") bad.open_user_id = nullptr;
    if (name == "nonce") bad.nonce = nullptr;
    if (name == "signature") bad.signature = nullptr;
    if (name == "state") bad.state = nullptr;
    configs.emplace_back(field, bad);
  }
  // A non-null sentinel, so any write to the out parameter by a refused open would show in the
  // last check.
  kelvo_client* client = reinterpret_cast<kelvo_client*>(0x1);
  for (const auto& [field, config] : configs) {
    SCOPED_TRACE(field);
    EXPECT_EQ(kelvo_client_open(&config, &handlers, &client), KELVO_ERROR_NULL_ARGUMENT);
  }
  EXPECT_EQ(kelvo_client_open(nullptr, &handlers, &client), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_client_open(&good, nullptr, &client), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_client_open(&good, &without_key_code, &client), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_client_open(&good, &handlers, nullptr), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(client, reinterpret_cast<kelvo_client*>(0x1)) << "the out parameter is written only on success";
}

// This plain TEST starts no simulator, so open must succeed without a messenger and with
// messenger_launched left null.
TEST(CApiOpen, OnlyTheKeyCodeHandlerIsRequired) {
  const kelvo_config config = SampleCConfig();
  HandlerLog log;
  kelvo_handlers handlers = RecordingHandlers(&log);
  handlers.messenger_launched = nullptr;
  kelvo_client* client = nullptr;
  ASSERT_EQ(kelvo_client_open(&config, &handlers, &client), KELVO_OK);
  EXPECT_EQ(kelvo_client_close(client), KELVO_OK);
}

using CApiArgumentsTest = CClientFixture;

// Each case passes one null or bad argument after a working session exists, so a refusal can only
// come from the argument checks.
TEST_F(CApiArgumentsTest, NullOrBadArgumentsAreRefusedBeforeAnythingIsSent) {
  OpenSession();
  // Recorder line count before the cases; if it is unchanged at the end, no refused call reached
  // the messenger.
  const std::size_t sent_before = sim.recorder().ToJsonLines().size();
  const char* one[] = {"ou-bob"};
  const char* with_null[] = {"ou-bob", nullptr};
  SelectionReport report;
  int matches = 0;
  struct Case {
    const char* name;
    std::function<kelvo_status()> call;
    kelvo_status expected;
  };
  const std::vector<Case> cases = {
      {"check_user: null id", [&] { return kelvo_client_check_user(client, nullptr, &matches); },
       KELVO_ERROR_NULL_ARGUMENT},
      {"check_user: null out", [&] { return kelvo_client_check_user(client, "ou-alice", nullptr); },
       KELVO_ERROR_NULL_ARGUMENT},
      {"set_session_key: null key", [&] { return kelvo_client_set_session_key(client, nullptr); },
       KELVO_ERROR_NULL_ARGUMENT},
      {"select_contacts: null callback", [&] { return kelvo_client_select_contacts(client, nullptr, &report); },
       KELVO_ERROR_NULL_ARGUMENT},
      {"privileged: null request",
       [&] { return kelvo_client_select_privileged_contacts(client, nullptr, &RecordPrivileged, &report); },
       KELVO_ERROR_NULL_ARGUMENT},
      {"privileged: null callback",
       [&] {
         const kelvo_privileged_contacts_request request = PrivilegedRequest(0, one, 1, nullptr, 0);
         return kelvo_client_select_privileged_contacts(client, &request, nullptr, &report);
       },
       KELVO_ERROR_NULL_ARGUMENT},
      {"privileged: null ids with a count",
       [&] {
         // A count of 1 with a null id array must be refused, not read.
         const kelvo_privileged_contacts_request request = PrivilegedRequest(0, nullptr, 1, nullptr, 0);
         return kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &report);
       },
       KELVO_ERROR_NULL_ARGUMENT},
      {"privileged: a null id",
       [&] {
         // The count of 2 reaches the null second element, so every element is checked, not just
         // the array pointer.
         const kelvo_privileged_contacts_request request = PrivilegedRequest(0, with_null, 2, nullptr, 0);
         return kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &report);
       },
       KELVO_ERROR_NULL_ARGUMENT},
      {"privileged: null tickets with a count",
       [&] {
         // Tickets are checked like ids: a nonzero count (here 3) with a null array is refused.
         const kelvo_privileged_contacts_request request = PrivilegedRequest(0, one, 1, nullptr, 3);
         return kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &report);
       },
       KELVO_ERROR_NULL_ARGUMENT},
      {"privileged: a negative count",
       [&] {
         // A negative count is a bad value rather than a missing pointer, so it gets
         // KELVO_ERROR_INVALID_ARGUMENT.
         const kelvo_privileged_contacts_request request = PrivilegedRequest(0, one, -1, nullptr, 0);
         return kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &report);
       },
       KELVO_ERROR_INVALID_ARGUMENT},
      {"dial ticket: null meeting id",
       [&] { return kelvo_client_select_user_dial_ticket(client, nullptr, &RecordDialTicket, &report); },
       KELVO_ERROR_NULL_ARGUMENT},
      {"dial ticket: null callback",
       [&] { return kelvo_client_select_user_dial_ticket(client, "m-1", nullptr, &report); },
       KELVO_ERROR_NULL_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.expected);
  }
  // Runs anything already queued, so a callback that a refused call had posted would show up in
  // report.calls.
  messenger_sim::PumpPending();
  EXPECT_EQ(report.calls, 0);
  EXPECT_EQ(sim.recorder().ToJsonLines().size(), sent_before) << "a refused call sent something";
  // A refused call leaves the client as it was.
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &report), KELVO_OK);
  // Waits for the answer to a valid selection; error code 0 shows that the session from
  // OpenSession survived the refusals.
  ASSERT_TRUE(PumpUntil([&] { return report.calls > 0; }));
  EXPECT_EQ(report.error_code, 0);
}

// No session is opened, so select_contacts answers 630001 inside the call, and the close runs
// while the library is still inside its callback.
TEST_F(CApiArgumentsTest, CloseInsideAResultCallbackTakesEffectWhenItReturns) {
  SelectionReport report;
  kelvo_status inside = KELVO_ERROR_INTERNAL;
  kelvo_status call_after_close = KELVO_OK;
  // Runs inside RecordContacts after the report was filled; the second call checks that the handle
  // counts as closed as soon as close returns, not only once the callback ends.
  report.inside = [&] {
    inside = kelvo_client_close(client);
    call_after_close = kelvo_client_request_key_code(client);
  };
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &report), KELVO_OK);  // 630001 at once
  ASSERT_EQ(report.calls, 1);
  EXPECT_EQ(inside, KELVO_OK);
  EXPECT_EQ(call_after_close, KELVO_ERROR_CLOSED) << "the handle is closed from the close on";
  // A second close outside the callback finds the handle already closed; TearDown accepts that
  // status as well.
  EXPECT_EQ(kelvo_client_close(client), KELVO_ERROR_CLOSED);
}

// Closing a different client from inside this client's callback must succeed and leave that other
// handle closed.
TEST_F(CApiArgumentsTest, AnotherClientCanBeClosedInsideACallback) {
  HandlerLog other_log;
  const kelvo_config config = SampleCConfig();
  const kelvo_handlers handlers = RecordingHandlers(&other_log);
  kelvo_client* other = nullptr;
  ASSERT_EQ(kelvo_client_open(&config, &handlers, &other), KELVO_OK);
  SelectionReport report;
  kelvo_status inside = KELVO_ERROR_INTERNAL;
  report.inside = [&] { inside = kelvo_client_close(other); };
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &report), KELVO_OK);  // 630001 at once
  ASSERT_EQ(report.calls, 1);
  EXPECT_EQ(inside, KELVO_OK);
  EXPECT_EQ(kelvo_client_request_key_code(other), KELVO_ERROR_CLOSED);
}

// The close runs inside the key_code handler; the event is still recorded, and the handle is
// closed afterwards.
TEST_F(CApiArgumentsTest, CloseInsideTheKeyCodeHandlerIsCarriedOut) {
  kelvo_status inside = KELVO_ERROR_INTERNAL;
  log.on_key_code = [&] { inside = kelvo_client_close(client); };
  ASSERT_EQ(kelvo_client_request_key_code(client), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return !log.key_codes.empty(); }));
  EXPECT_EQ(inside, KELVO_OK);
  EXPECT_EQ(kelvo_client_close(client), KELVO_ERROR_CLOSED);
  // Exactly one event: closing inside the handler neither repeats nor drops it.
  EXPECT_EQ(log.key_codes.size(), 1u);
}

// Each record carries its own size, and a size below this version's record is refused for config,
// handlers and request alike.
TEST_F(CApiArgumentsTest, RecordsSmallerThanTheirVersionTwoSizeAreRefused) {
  kelvo_config config = SampleCConfig();
  kelvo_handlers handlers = RecordingHandlers(&log);
  kelvo_client* other = nullptr;
  // One byte short is already too small, and so is zero.
  config.size = sizeof(kelvo_config) - 1;
  EXPECT_EQ(kelvo_client_open(&config, &handlers, &other), KELVO_ERROR_INVALID_ARGUMENT);
  config.size = 0;
  EXPECT_EQ(kelvo_client_open(&config, &handlers, &other), KELVO_ERROR_INVALID_ARGUMENT);
  config.size = sizeof(kelvo_config);
  handlers.size = 0;
  EXPECT_EQ(kelvo_client_open(&config, &handlers, &other), KELVO_ERROR_INVALID_ARGUMENT);
  // other is still null, so none of the refused opens wrote its out parameter.
  EXPECT_EQ(other, nullptr);
  SelectionReport report;
  kelvo_privileged_contacts_request request = PrivilegedRequest(0, nullptr, 0, nullptr, 0);
  // A size of 4 is far below the request record, so the call is refused and RecordPrivileged never
  // runs.
  request.size = 4;
  EXPECT_EQ(kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &report),
            KELVO_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(report.calls, 0);
}

TEST_F(CApiArgumentsTest, ALaterVersionsLargerRecordIsReadUpToThisVersionsMembers) {
  // A host built against a later minor version appends members.
  struct LaterConfig {
    // Begins with a whole current config, so the members the library knows sit at their usual
    // offsets.
    kelvo_config known;
    // A trailing member beyond this version's record.
    std::uint64_t appended;
  } later{SampleCConfig(), 0xfeedu};
  // The size covers the trailing member and so exceeds sizeof(kelvo_config); a larger size is
  // accepted where a smaller one is refused.
  later.known.size = sizeof later;
  const kelvo_handlers handlers = RecordingHandlers(&log);
  kelvo_client* other = nullptr;
  ASSERT_EQ(kelvo_client_open(&later.known, &handlers, &other), KELVO_OK);
  EXPECT_EQ(kelvo_client_close(other), KELVO_OK);
}

// Every entry point called from another thread with the owner's handle must answer
// KELVO_ERROR_WRONG_THREAD, close included, so the handle stays open.
TEST_F(CApiArgumentsTest, AnotherThreadIsRefusedForEveryCallWithTheClient) {
  std::vector<kelvo_status> statuses;
  std::thread other([&] {
    for (const HandleCall& entry : EveryHandleCall()) statuses.push_back(entry.call(client));
  });
  // join comes before statuses is read, so the other thread has finished writing the vector.
  other.join();
  ASSERT_EQ(statuses.size(), EveryHandleCall().size());
  for (kelvo_status status : statuses) EXPECT_EQ(status, KELVO_ERROR_WRONG_THREAD);
  EXPECT_TRUE(log.key_codes.empty());
  // The refused calls changed nothing: the owner thread can still run the full handshake.
  OpenSession();  // still the owner's
}

}  // namespace
}  // namespace c_api_test
