// kvtrace's report over recordings that the real client and the simulated
// messenger make: every exchange paired and decrypted, statuses settled as
// the library settled them for its callbacks, secrets masked.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/simulator.h"
#include "support/fakes.h"
#include "support/samples.h"
#include "recording.h"
#include "trace.h"

namespace {

// The key the simulator trusts, given to the client as its session key and to the trace for
// decrypting.
constexpr char kKey[] = "kvtrace-test-session-key-0042";

class KvtraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    sim.TrustSessionKey(kKey);
    wrapper = std::make_shared<KVClinetWrapper>();
    wrapper->AddObserver(&observer);
    wrapper->Init(kvapi_test::SampleConfig());
    // Exactly one key-code session, since Init's handshake ran once.
    ASSERT_EQ(observer.sessions.size(), 1u) << "the key code comes back inside Init";
    // Set after the handshake, so the GET_KEYCODE exchange is not among the encrypted parts the
    // trace later decrypts.
    wrapper->SetSessionKey(kKey);
  }

  void TearDown() override {
    wrapper.reset();
    sim.Stop();
  }

  // Runs the three selections; returns the codes their callbacks received.
  std::vector<std::int64_t> SelectAll() {
    // Filled by the callbacks themselves; the tests compare it right after the calls, so each
    // callback must already have run when its call returns.
    std::vector<std::int64_t> codes;
    wrapper->SelectContact(kvapi_test::SampleConfig(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>&) {
      codes.push_back(status.error_code);
    });
    kvapi::KVKSelectPrivilegedContactReq privileged;
    privileged.selected_open_user_ids = {"ou-bob"};
    wrapper->KVKSelectPrivilegedContact(privileged, [&](kvapi::KVKSelectPrivilegedContactResp& resp) {
      codes.push_back(resp.error_code);
    });
    wrapper->KVKSelectUserDialTicketReq({"ou-alice", "meeting-42"},
                                        [&](kvapi::KVKSelectUserDialTicketResp& resp) {
                                          codes.push_back(resp.error_code);
                                        });
    return codes;
  }

  // Re-reads the whole recording each time and overwrites summary, so summary reflects only the
  // latest Trace call.
  std::string Trace(std::vector<std::string> keys, bool show_secrets = false) {
    kvtrace::TraceOptions options;
    options.keys = std::move(keys);
    options.show_secrets = show_secrets;
    return kvtrace::FormatTrace(Recorded(), options, &summary);
  }

  // Serialises the simulator's recorder to JSON lines and parses the text back, the same form
  // kvtrace reads from a file.
  kvtrace::Recording Recorded() const { return kvtrace::ReadRecordingText(sim.recorder().ToJsonLines()); }

  messenger_sim::Simulator sim;
  kvapi_test::RecordingObserver observer;
  std::shared_ptr<KVClinetWrapper> wrapper;
  kvtrace::TraceSummary summary;
};

TEST_F(KvtraceTest, EveryExchangeIsPairedWithItsAnswerAndDecrypted) {
  ASSERT_EQ(SelectAll(), (std::vector<std::int64_t>{0, 0, 0}));
  const std::string report = Trace({kKey});

  // Four exchanges: the key-code exchange plus the three selections.
  EXPECT_EQ(summary.exchanges, 4u);
  EXPECT_EQ(summary.unanswered, 0u);
  EXPECT_EQ(summary.decrypted, 6u) << "three requests and three answers are encrypted";
  EXPECT_EQ(summary.undecrypted, 0u);
  // Each exchange in order, its request's and its answer's plaintext below it.
  const char* const in_order[] = {
      "#1 GET_KEYCODE",          "\"loginid\": \"ou-alice\"",   "\"expire_time\": 300",
      "#2 SELECT_CONTACTS",      "\"request_time\"",            "\"id\": \"c-1003\"",
      "#3 SELECT_PRIVILEDGED_CONTACTS", "\"selected_open_user_ids\"", "\"selected_user_count\": 3",
      "#4 SELECT_USER_DIAL_TICKET", "\"meeting_id\": \"meeting-42\"", "\"login_open_userid\": [",
  };
  // Each search starts where the previous piece was found, so the pieces must appear in the listed
  // order.
  std::size_t at = 0;
  for (const char* piece : in_order) {
    SCOPED_TRACE(piece);
    const auto found = report.find(piece, at);
    ASSERT_NE(found, std::string::npos) << report;
    at = found;
  }
}

TEST_F(KvtraceTest, SecretsAreMaskedUnlessAsked) {
  SelectAll();
  const std::string key_code = observer.sessions.at(0).code;
  const std::string masked = Trace({kKey});
  EXPECT_EQ(masked.find("tk-sim-0001"), std::string::npos);
  EXPECT_EQ(masked.find(key_code), std::string::npos);
  // The ticket value "tk-sim-0001" is 11 characters, hence the stated length in place of the
  // value.
  EXPECT_NE(masked.find("\"selected_ticket\": \"<redacted:11 bytes>\""), std::string::npos);
  EXPECT_EQ(masked.find(kKey), std::string::npos);

  // The same recording with secrets shown must contain the ticket, the key code and the key.
  const std::string clear = Trace({kKey}, true);
  EXPECT_NE(clear.find("tk-sim-0001"), std::string::npos);
  EXPECT_NE(clear.find(key_code), std::string::npos);
  EXPECT_NE(clear.find(kKey), std::string::npos);
}

// What the messenger does to the next request, and what the trace must
// print as the settled status: the code the library's callback received.
struct MisbehaviourCase {
  // A line of the simulator's scenario language, applied before the one selection.
  const char* scenario_line;
  // The code the callback must receive and the trace must print after "status ".
  std::int64_t code;
  // Text the report must contain for this case.
  const char* shown;
  // Names the case in SCOPED_TRACE output.
  const char* why;
};

TEST_F(KvtraceTest, StatusesAreSettledAsTheLibrarySettlesThem) {
  const MisbehaviourCase cases[] = {
      {"next 1 envelope-error 77 messenger busy", 77, "status 77 (the messenger's own code), message \"messenger busy\"",
       "an envelope error stands, with its message"},
      {"next 1 content-error 60011 meeting not found", 60011, "\"error_message\": \"meeting not found\"",
       "an error inside the decrypted content replaces status 0"},
      {"next 1 undecryptable", 630001, "content does not decrypt", "undecryptable content settles as 630001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Cleared per case so each trace holds only that case's own exchange.
    sim.recorder().Clear();
    ASSERT_TRUE(sim.Apply(c.scenario_line, nullptr));
    std::int64_t delivered = -1;
    wrapper->SelectContact(kvapi_test::SampleConfig(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>&) {
      delivered = status.error_code;
    });
    // The callback ran before SelectContact returned; otherwise delivered would still be -1.
    ASSERT_EQ(delivered, c.code);
    const std::string report = Trace({kKey});
    EXPECT_NE(report.find("status " + std::to_string(c.code) + " ("), std::string::npos) << report;
    EXPECT_NE(report.find(c.shown), std::string::npos) << report;
  }
}

TEST_F(KvtraceTest, RepeatedMissingAndUnsolicitedAnswersAreShownAsSuch) {
  // These two scenario lines shape the following selections so that one answer is repeated and one
  // request gets none.
  ASSERT_TRUE(sim.Apply("next 1 duplicate", nullptr));
  ASSERT_TRUE(sim.Apply("next 1 no-answer", nullptr));
  SelectAll();
  // An announcement that answers no request, counted as a notice rather than an exchange.
  sim.Announce();
  // Not an envelope at all, counted as unreadable.
  sim.SendToApp("not an envelope");
  const std::string report = Trace({kKey});

  EXPECT_EQ(summary.exchanges, 4u);
  EXPECT_EQ(summary.unanswered, 1u) << report;
  EXPECT_EQ(summary.notices, 1u) << "the announcement answers no request";
  EXPECT_EQ(summary.unreadable, 1u);
  EXPECT_NE(report.find("answer again (same respid)"), std::string::npos) << report;
  EXPECT_NE(report.find("<- no answer recorded"), std::string::npos);
  EXPECT_NE(report.find("SCHEMA_SELECT_CONTACTS   the messenger announces itself"), std::string::npos);
}

TEST_F(KvtraceTest, ContentsOpenOnlyWithAKeyThatFits) {
  SelectAll();
  // A wrong key opens none of the six encrypted parts.
  Trace({"not-the-key"});
  EXPECT_EQ(summary.decrypted, 0u);
  EXPECT_EQ(summary.undecrypted, 6u);

  // Keys are numbered from 1 in the order given; only the second fits.
  const std::string report = Trace({"not-the-key", kKey});
  EXPECT_EQ(summary.undecrypted, 0u);
  EXPECT_NE(report.find("decrypted with key 2"), std::string::npos);
}

TEST_F(KvtraceTest, KeyCodesAreFoundInKeyCodeAnswers) {
  std::vector<std::string> codes;
  // Only the session from SetUp's Init exists here, so one code is expected.
  for (const auto& session : observer.sessions) codes.push_back(session.code);
  EXPECT_EQ(kvtrace::KeyCodesIn(Recorded()), codes);
}

TEST(KvtraceRecording, LinesThatAreNoRecordsAreReportedAndSkipped) {
  const auto recording = kvtrace::ReadRecordingText(
      "{\"dir\":\"in\",\"envelope\":{\"reqid\":1,\"command\":\"X\"}}\n"
      "\n"
      "not json\n"
      "{\"dir\":\"sideways\",\"envelope\":{}}\n"
      "{\"dir\":\"out\"}\n"
      "{\"dir\":\"out\",\"envelope\":\"raw bytes\"}\n");
  ASSERT_EQ(recording.lines.size(), 2u);
  EXPECT_TRUE(recording.lines[0].envelope_is_object);
  EXPECT_FALSE(recording.lines[1].envelope_is_object);
  EXPECT_EQ(recording.lines[1].envelope, "raw bytes");
  // Line numbers count from 1 and include the blank line.
  EXPECT_EQ(recording.lines[1].line_number, 6);
  ASSERT_EQ(recording.problems.size(), 3u);
  // The first problem is the "not json" line.
  EXPECT_EQ(recording.problems[0].rfind("line 3:", 0), 0u);
}

}  // namespace
