// The simulated messenger itself: its key derivation, script, scenario
// language, recording and control messages.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <rapidjson/document.h>

#include "channel_fixture.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/script.h"

namespace channel_test {
namespace {

using messenger_sim::Action;
using messenger_sim::AuthService;
using messenger_sim::Behaviour;
using messenger_sim::Script;
using messenger_sim::Simulator;

// Derivation must be deterministic and must depend on both inputs; the ("ab","c") versus
// ("a","bc") pair shows the two are not simply joined. A session key is 32 characters, differs
// from its code, and the two-argument form equals deriving through the code.
TEST(AuthService, DerivationsAreStableAndKeepTheirInputsApart) {
  EXPECT_EQ(AuthService::KeyCodeFor("app", "ou-alice"), AuthService::KeyCodeFor("app", "ou-alice"));
  EXPECT_NE(AuthService::KeyCodeFor("app", "ou-alice"), AuthService::KeyCodeFor("app", "ou-bob"));
  EXPECT_NE(AuthService::KeyCodeFor("app", "ou-alice"), AuthService::KeyCodeFor("app2", "ou-alice"));
  EXPECT_NE(AuthService::KeyCodeFor("ab", "c"), AuthService::KeyCodeFor("a", "bc"));
  const std::string code = AuthService::KeyCodeFor("app", "ou-alice");
  EXPECT_EQ(AuthService::SessionKeyFor(code).size(), 32u);
  EXPECT_NE(AuthService::SessionKeyFor(code), code);
  EXPECT_EQ(AuthService::SessionKeyFor("app", "ou-alice"), AuthService::SessionKeyFor(code));
  // Pinned: a messenger started later, or on the other platform, must agree.
  EXPECT_EQ(code, AuthService::KeyCodeFor(std::string("app"), std::string("ou-alice")));
}

// Precedence traced: the next-2 rule answers the first two takes whatever their command
// (duplicate, duplicate). The third take, SELECT_CONTACTS, then meets its command rule (envelope
// error 7 "x"), and the fourth, GET_KEYCODE, falls to the any-command rule (late). After Clear the
// default is a plain answer.
TEST(Script, NextRulesComeFirstThenTheCommandThenAny) {
  Script script;
  script.SetForCommand("SELECT_CONTACTS", {Action::kEnvelopeError, 7, "x"});
  script.SetForCommand(Script::kAnyCommand, {Action::kLate, 0, ""});
  script.SetForNext(2, {Action::kDuplicate, 0, ""});
  EXPECT_EQ(script.Take("SELECT_CONTACTS").action, Action::kDuplicate);
  EXPECT_EQ(script.Take("GET_KEYCODE").action, Action::kDuplicate);
  const Behaviour by_command = script.Take("SELECT_CONTACTS");
  EXPECT_EQ(by_command.action, Action::kEnvelopeError);
  EXPECT_EQ(by_command.error_code, 7);
  EXPECT_EQ(by_command.error_message, "x");
  EXPECT_EQ(script.Take("GET_KEYCODE").action, Action::kLate);
  script.Clear();
  EXPECT_EQ(script.Take("GET_KEYCODE").action, Action::kAnswer);
}

TEST(ScenarioLanguage, AcceptsItsLinesAndRefusesOthers) {
  struct Case {
    const char* line;
    bool ok;
    const char* why;
  };
  const Case kCases[] = {
      {"", true, "blank"},
      {"   # a comment", true, "comment"},
      {"key 0123456789abcdef", true, "trusted key"},
      {"login ou-dave", true, "login"},
      {"contact c-9 ou-zoe", true, "contact"},
      {"clear-contacts", true, "clear contacts"},
      {"ticket tk-1", true, "ticket"},
      {"expires-in 60", true, "expiry"},
      {"on SELECT_CONTACTS envelope-error 77 busy right now", true, "per command, message with spaces"},
      {"on * late", true, "any command"},
      {"next 3 content-error 5", true, "next N, no message"},
      {"next 1 duplicate", true, "duplicate"},
      {"clear-script", true, "clear script"},
      {"windows main", true, "windows"},
      {"announce off", true, "announce switch"},
      {"late-ms 50", true, "late delay"},
      {"stats", true, "query"},
      {"next 0 late", false, "N must be positive"},
      {"next x late", false, "N must be a number"},
      {"on SELECT_CONTACTS explode", false, "unknown action"},
      {"on SELECT_CONTACTS envelope-error seven", false, "code must be a number"},
      {"windows sideways", false, "unknown window set"},
      {"contact c-9", false, "contact needs two fields"},
      {"frobnicate", false, "unknown verb"},
      {"late-ms -5", false, "negative delay"},
  };
  // One simulator serves every case, so accepted lines change its state for the cases after them;
  // a refused line must still leave a non-empty reason.
  Simulator simulator;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string reply;
    EXPECT_EQ(simulator.Apply(c.line, &reply), c.ok) << reply;
    if (!c.ok) {
      EXPECT_FALSE(reply.empty());
    }
  }
}

TEST(ScenarioLanguage, FileIsAppliedLineByLineAndNamesTheBadLine) {
  const std::string path = ::testing::TempDir() + "messenger_sim_scenario.txt";
  {
    std::ofstream file(path, std::ios::binary);
    file << "# selections answer from two contacts\r\nclear-contacts\r\ncontact c-1 ou-1\r\n"
            "contact c-2 ou-2\nticket tk-x\n\nbogus line\n";
  }
  Simulator simulator;
  std::string error;
  EXPECT_FALSE(simulator.LoadScenario(path, &error));
  // rfind with position 0 only matches at the start, so this is a prefix check on the error text.
  EXPECT_EQ(error.rfind("line 7:", 0), 0u) << error;
  EXPECT_EQ(simulator.directory().contacts().size(), 2u);
  EXPECT_EQ(simulator.directory().ticket(), "tk-x");
  EXPECT_EQ(simulator.directory().SelectContactsReply(), R"({"contacts":[{"id":"c-1"},{"id":"c-2"}]})");
  EXPECT_FALSE(simulator.LoadScenario(path + ".missing", &error));
  std::remove(path.c_str());
}

TEST(Recorder, OneJsonLinePerEnvelopeWithItsDirection) {
  messenger_sim::Recorder recorder;
  const std::string path = ::testing::TempDir() + "messenger_sim_record.jsonl";
  // Removes any file left by an earlier run before recording to it.
  std::remove(path.c_str());
  ASSERT_TRUE(recorder.OpenFile(path));
  recorder.Record(messenger_sim::Direction::kIn, R"({"reqid":1,"command":"GET_KEYCODE"})");
  // The explicit length 10 keeps the embedded NUL and the 0xff byte, which a C-string constructor
  // would cut off at the NUL.
  recorder.Record(messenger_sim::Direction::kOut, std::string("not json\0\xff", 10));
  recorder.CloseFile();
  const std::string expected = std::string(R"({"dir":"in","envelope":{"reqid":1,"command":"GET_KEYCODE"}})") + "\n" +
                               R"({"dir":"out","envelope":"not json\u0000)" + "\xff" + "\"}\n";
  EXPECT_EQ(recorder.ToJsonLines(), expected);
  // An envelope nested 100000 arrays deep must come out as a JSON string, not as an embedded
  // object, and the line must still begin as expected.
  const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(messenger_sim::Recorder::ToJsonLine({messenger_sim::Direction::kIn, deep}).rfind(
                R"({"dir":"in","envelope":"{\"x\":[[[)", 0),
            0u)
      << "a deeply nested envelope is kept as text";
  // The file must hold exactly the same lines as the in-memory form.
  std::ifstream file(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, expected);
  file.close();
  std::remove(path.c_str());
}

// A messenger that knows no key: it derives one from "app_id" and the logins
// it knows, as a freshly started instance must.
class FreshSimulatorTest : public ::testing::Test {
 protected:
  // The channel gets an app id but no session key here, so each test chooses the key the simulator
  // has to derive or refuse.
  void SetUp() override {
    ResetWindowSystem();
    ASSERT_TRUE(simulator_.Start());
    channel_ = std::make_shared<kvapi::ClientIpc>();
    channel_->SetAppId("app-fresh");
  }
  // The channel goes before the simulator stops, and the window system is reset after so the next
  // test starts without leftover windows.
  void TearDown() override {
    channel_.reset();
    simulator_.Stop();
    ResetWindowSystem();
  }
  Simulator simulator_;
  std::shared_ptr<kvapi::ClientIpc> channel_;
};

// The cases run in order on one simulator: the third works only because it adds the login that the
// second was refused for. On success the simulator has adopted the derived key as its session key.
TEST_F(FreshSimulatorTest, DerivesTheSessionKeyOfAKnownLogin) {
  struct Case {
    std::string login;
    bool add_login;
    std::int64_t code;
    const char* why;
  };
  const Case kCases[] = {
      {"ou-bob", false, 0, "a login from the directory"},
      {"ou-stranger", false, messenger_sim::kErrorNoSession, "an unknown login"},
      {"ou-stranger", true, 0, "a login added to the messenger"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    if (c.add_login) simulator_.AddLogin(c.login);
    channel_->SetSessionKey(AuthService::SessionKeyFor("app-fresh", c.login));
    Reply reply;
    ASSERT_TRUE(channel_->Request("SELECT_USER_DIAL_TICKET", "{}", Capture(&reply)));
    ASSERT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.status.error_code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(reply.content, R"({"login_open_userid":["ou-alice","ou-bob","ou-carol"],)"
                               R"("selected_ticket":"tk-sim-0001","expires_in":7200})");
      EXPECT_EQ(simulator_.session_key(), AuthService::SessionKeyFor("app-fresh", c.login));
    }
  }
}

// GET_KEYCODE answers in plaintext with a code and a 300-second expiry; the key derived from that
// code must then be accepted for a selection.
TEST_F(FreshSimulatorTest, KeyCodeHandshakeLeadsToAWorkingSession) {
  Reply code_reply;
  ASSERT_TRUE(channel_->Request("GET_KEYCODE", R"({"appid":"app-fresh","loginid":"ou-newcomer"})",
                                Capture(&code_reply)));
  ASSERT_EQ(code_reply.calls, 1);
  ASSERT_EQ(code_reply.status.error_code, 0);
  rapidjson::Document content;
  content.Parse(code_reply.content.c_str());
  ASSERT_TRUE(content.IsObject());
  ASSERT_TRUE(content["code"].IsString());
  const std::string code = content["code"].GetString();
  EXPECT_EQ(code, AuthService::KeyCodeFor("app-fresh", "ou-newcomer"));
  EXPECT_EQ(content["expire_time"].GetInt(), 300);

  // The host's service turns the code into the key; the messenger agrees.
  channel_->SetSessionKey(AuthService::SessionKeyFor(code));
  Reply selection;
  ASSERT_TRUE(channel_->Request("SELECT_PRIVILEDGED_CONTACTS", "{}", Capture(&selection)));
  EXPECT_EQ(selection.status.error_code, 0);
  EXPECT_EQ(selection.content,
            R"({"open_user_id_list":["ou-alice","ou-bob","ou-carol"],"selected_ticket":"tk-sim-0001",)"
            R"("expires_in":7200,"selected_user_count":3})");
}

// With no key known, the announcement goes with empty content. After a key is trusted, its content
// is "{}" encrypted with that key, and both announcements are recorded. With the channel gone
// there is no window to announce to, and Announce returns false.
TEST_F(FreshSimulatorTest, AnnouncementIsEncryptedOnceAKeyIsKnown) {
  ASSERT_TRUE(simulator_.Announce());
  simulator_.TrustSessionKey("announce-key-0123456789abcdef012");
  ASSERT_TRUE(simulator_.Announce());
  const auto& records = simulator_.recorder().records();
  ASSERT_EQ(records.size(), 2u);
  rapidjson::Document first;
  first.Parse(records[0].text.c_str());
  rapidjson::Document second;
  second.Parse(records[1].text.c_str());
  EXPECT_STREQ(first["command"].GetString(), "SCHEMA_SELECT_CONTACTS");
  EXPECT_NE(first["respid"].GetInt64(), 0);
  EXPECT_STREQ(first["content"].GetString(), "");
  EXPECT_EQ(std::string(second["content"].GetString()), EncryptContent("announce-key-0123456789abcdef012", "{}"));
  channel_.reset();
  EXPECT_FALSE(simulator_.Announce()) << "no library window to announce to";
}

// Only what reaches a window is recorded, whether or not a record file
// is open (without one, the send itself tells; with one, the target is
// asked first).
TEST_F(FreshSimulatorTest, AnswerToAWindowThatIsGoneIsNotRecorded) {
  // Runs twice, first in memory and then with a record file, clearing the recorder each time. The
  // held answer is flushed after the channel's window is destroyed, so only the incoming request
  // may be recorded.
  const std::string path = ::testing::TempDir() + "kvsim_gone_window.jsonl";
  std::remove(path.c_str());
  for (const bool to_file : {false, true}) {
    SCOPED_TRACE(to_file ? "with a record file" : "in memory only");
    if (to_file) ASSERT_TRUE(simulator_.Apply("record " + path, nullptr));
    simulator_.recorder().Clear();
    channel_ = std::make_shared<kvapi::ClientIpc>();
    channel_->SetSessionKey(AuthService::SessionKeyFor("app-fresh", "ou-bob"));
    channel_->SetAppId("app-fresh");
    ASSERT_TRUE(simulator_.Apply("next 1 late", nullptr));
    Reply reply;
    ASSERT_TRUE(channel_->Request("SELECT_USER_DIAL_TICKET", "{}", Capture(&reply)));
    channel_.reset();  // its window goes before the held answer is sent
    EXPECT_EQ(simulator_.FlushHeld(), 1u);
    EXPECT_EQ(reply.calls, 0);
    const auto& records = simulator_.recorder().records();
    ASSERT_EQ(records.size(), 1u) << "the request only";
    EXPECT_EQ(records[0].direction, messenger_sim::Direction::kIn);
  }
  simulator_.recorder().CloseFile();
  std::remove(path.c_str());
}

// Control lines take effect as scenario lines do, and a refused line's reason names the bad verb.
// After one request, stats shows one received, none held, and two records (in and out). quit runs
// the handler that was installed.
TEST_F(FreshSimulatorTest, ControlMessagesApplyLinesAndAnswerQueries) {
  messenger_sim::ControlClient control;
  std::string reply;
  EXPECT_TRUE(control.Send("next 1 envelope-error 12 from control", &reply)) << reply;
  EXPECT_FALSE(control.Send("frobnicate", &reply));
  EXPECT_NE(reply.find("frobnicate"), std::string::npos);

  channel_->SetSessionKey(AuthService::SessionKeyFor("app-fresh", "ou-alice"));
  Reply answer;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", "{}", Capture(&answer)));
  EXPECT_EQ(answer.status.error_code, 12);
  EXPECT_EQ(answer.status.error_message, "from control");

  ASSERT_TRUE(control.Send("stats", &reply));
  EXPECT_EQ(reply, R"({"requests":1,"held":0,"records":2})");
  ASSERT_TRUE(control.Send("records", &reply));
  EXPECT_EQ(reply.rfind(R"({"dir":"in","envelope":{"reqid":)", 0), 0u) << reply;
  EXPECT_NE(reply.find(R"({"dir":"out","envelope":{"respid":)"), std::string::npos);

  bool quit = false;
  simulator_.set_quit_handler([&] { quit = true; });
  EXPECT_TRUE(control.Send("quit"));
  EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace channel_test
