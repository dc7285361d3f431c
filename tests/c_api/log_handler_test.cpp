// The standalone library's log: what the C face writes reaches the host's
// handler at the level it asked for, with every secret shown only as its
// length; removing or replacing the handler takes effect at once, and a
// handler that calls back into the library does not loop.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "c_api_fixture.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/pump.h"

namespace c_api_test {
namespace {

// level is the KELVO_LOG_* value the library passed with the line.
struct LogLine {
  int level;
  std::string text;
};

// This is the user pointer given to RecordLine; each test reads the lines collected in it.
struct LineLog {
  std::vector<LogLine> lines;
  // Runs inside the handler, after the line was recorded.
  std::function<void()> inside;

  // It matches a substring, so a test can look for a phrase wherever it sits in a line.
  bool Has(const std::string& piece) const {
    for (const auto& line : lines) {
      if (line.text.find(piece) != std::string::npos) return true;
    }
    return false;
  }
  // It joins the lines as "level text" for failure messages and traces.
  std::string All() const {
    std::string all;
    for (const auto& line : lines) all += std::to_string(line.level) + " " + line.text + "\n";
    return all;
  }
};

// What GuardedEntry writes for a refused call.
std::string Refusal(const char* entry, kelvo_status status) {
  // This must match the library's text exactly: the entry name, the status number and
  // kelvo_status_text of that status.
  return std::string(entry) + ": refused with status " + std::to_string(static_cast<int>(status)) + ": " +
         kelvo_status_text(status);
}

void KELVO_CALL RecordLine(void* user, int level, const char* line) {
  auto* log = static_cast<LineLog*>(user);
  // The line is recorded before inside runs, so it is kept even when inside calls the library or
  // removes the handler.
  log->lines.push_back({level, line});
  if (log->inside) log->inside();
}

class LogHandlerTest : public CClientFixture {
 protected:
  void TearDown() override {
    // The handler is removed before the fixture tears down, so no further library line reaches the
    // member LineLog.
    EXPECT_EQ(kelvo_set_log_handler(0, nullptr, nullptr), KELVO_OK);
    CClientFixture::TearDown();
  }
  LineLog lines;
};

TEST_F(LogHandlerTest, TheSessionsStepsArriveWithTheKeyCodeAndSessionKeyRedacted) {
  // The handler is installed before OpenSession, so the steps carrying the key code and the
  // session key are seen.
  ASSERT_EQ(kelvo_set_log_handler(KELVO_LOG_INFO, &RecordLine, &lines), KELVO_OK);
  OpenSession();
  const std::string key_code = log.key_codes.back().key_code;
  // The simulated auth service gives the session key for this key code, so the test can search
  // every line for both secrets.
  const std::string session_key = messenger_sim::AuthService::SessionKeyFor(key_code);
  ASSERT_FALSE(key_code.empty());
  ASSERT_FALSE(session_key.empty());

  SCOPED_TRACE(lines.All());
  // A secret appears only as its byte count; for example, a 32-byte key shows as "<redacted:32
  // bytes>".
  EXPECT_TRUE(lines.Has("kelvo_handlers::key_code: error_code 0, key code <redacted:" +
                        std::to_string(key_code.size()) + " bytes>"));
  EXPECT_TRUE(lines.Has("kelvo_client_set_session_key: session key <redacted:" +
                        std::to_string(session_key.size()) + " bytes>"));
  // Every line of the session is at info level and contains neither secret verbatim.
  for (const auto& line : lines.lines) {
    EXPECT_EQ(line.level, KELVO_LOG_INFO);
    EXPECT_EQ(line.text.find(key_code), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(session_key), std::string::npos) << line.text;
  }
}

TEST_F(LogHandlerTest, RefusalsAreLoggedAndTheLevelFiltersLines) {
  struct Case {
    int min_level;
    bool refusal_seen;
    bool session_seen;
    const char* why;
  };
  // Each row sets the minimum level. A refusal is logged as a warning and a session step as info,
  // so raising the minimum drops the steps before the refusals.
  const Case kCases[] = {
      {KELVO_LOG_INFO, true, true, "info lets everything through"},
      {KELVO_LOG_WARNING, true, false, "warning keeps refusals, drops the session's steps"},
      {KELVO_LOG_ERROR, false, false, "error: a refusal is a warning"},
      {0, false, false, "below every level: nothing"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    LineLog seen;
    // The handler is replaced in each round, so seen holds only this round's lines.
    ASSERT_EQ(kelvo_set_log_handler(c.min_level, &RecordLine, &seen), KELVO_OK);
    // A null callback is refused, which writes the refusal line.
    EXPECT_EQ(kelvo_client_select_contacts(client, nullptr, nullptr), KELVO_ERROR_NULL_ARGUMENT);
    // The 32-character key is accepted; its line can show only its length.
    EXPECT_EQ(kelvo_client_set_session_key(client, "0123456789abcdef0123456789abcdef"), KELVO_OK);
    EXPECT_EQ(seen.Has(Refusal("kelvo_client_select_contacts", KELVO_ERROR_NULL_ARGUMENT)), c.refusal_seen)
        << seen.All();
    EXPECT_EQ(seen.Has("session key <redacted:32 bytes>"), c.session_seen) << seen.All();
    // The key's leading 16 characters must never appear, at any level.
    EXPECT_FALSE(seen.Has("0123456789abcdef")) << seen.All();
  }
}

TEST_F(LogHandlerTest, WithoutAHandlerNothingIsCalledAndAReplacedOneIsNotCalledAgain) {
  LineLog first;
  LineLog second;
  ASSERT_EQ(kelvo_set_log_handler(KELVO_LOG_INFO, &RecordLine, &first), KELVO_OK);
  // The replaced handler receives nothing further; only second sees the next refusal.
  ASSERT_EQ(kelvo_set_log_handler(KELVO_LOG_INFO, &RecordLine, &second), KELVO_OK);
  EXPECT_EQ(kelvo_client_request_key_code(nullptr), KELVO_ERROR_NULL_HANDLE);
  EXPECT_TRUE(first.lines.empty());
  EXPECT_TRUE(second.Has(Refusal("kelvo_client_request_key_code", KELVO_ERROR_NULL_HANDLE))) << second.All();

  // A null function removes the handler even though a user pointer is passed.
  ASSERT_EQ(kelvo_set_log_handler(KELVO_LOG_INFO, nullptr, &second), KELVO_OK);
  const std::size_t before = second.lines.size();
  EXPECT_EQ(kelvo_client_request_key_code(nullptr), KELVO_ERROR_NULL_HANDLE);
  EXPECT_EQ(second.lines.size(), before);
}

TEST_F(LogHandlerTest, AHandlerThatCallsTheLibraryIsNotEnteredAgainAndMayRemoveItself) {
  ASSERT_EQ(kelvo_set_log_handler(KELVO_LOG_INFO, &RecordLine, &lines), KELVO_OK);
  int calls_inside = 0;
  lines.inside = [&] {
    ++calls_inside;
    // A refusal, whose own line is dropped rather than delivered in here.
    EXPECT_EQ(kelvo_client_request_key_code(nullptr), KELVO_ERROR_NULL_HANDLE);
    // Removing the handler from inside itself takes effect for the next line.
    EXPECT_EQ(kelvo_set_log_handler(0, nullptr, nullptr), KELVO_OK);
  };
  EXPECT_EQ(kelvo_client_select_contacts(client, nullptr, nullptr), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(calls_inside, 1);
  // Only the outer refusal's line was recorded; the nested refusal added nothing and did not
  // re-enter the handler.
  ASSERT_EQ(lines.lines.size(), 1u) << lines.All();
  EXPECT_EQ(kelvo_client_select_contacts(client, nullptr, nullptr), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(lines.lines.size(), 1u) << "removed from inside itself";
}

TEST_F(LogHandlerTest, AHostCallbackThatThrowsIsLoggedAndContained) {
  OpenSession();
  // The handler is installed at warning level after OpenSession, so no info step is recorded and
  // the last line is the one about the throw.
  ASSERT_EQ(kelvo_set_log_handler(KELVO_LOG_WARNING, &RecordLine, &lines), KELVO_OK);
  SelectionReport contacts;
  // The host callback throws; the test needs the library to catch it, log a warning and keep
  // pumping.
  contacts.inside = [] { throw std::runtime_error("host bug"); };
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &contacts), KELVO_OK);
  ASSERT_TRUE(messenger_sim::PumpUntil([&] { return contacts.calls > 0; }));
  EXPECT_TRUE(lines.Has("a host callback threw")) << lines.All();
  EXPECT_EQ(lines.lines.back().level, KELVO_LOG_WARNING);
}

}  // namespace
}  // namespace c_api_test
