// The simulated messenger with a picker: selections wait for the person,
// the answer is the headless answer for the contacts chosen (byte for
// byte), Cancel answers with the simulator's own code, and misbehaviours
// that replace the selection skip the picker.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "messenger_sim/picker.h"

namespace channel_test {
namespace {

using messenger_sim::PickDone;
using messenger_sim::PickRequest;
using messenger_sim::PickResult;
using Indices = std::vector<std::size_t>;

#if defined(_WIN32)
// True only on _WIN32 builds; the scenario-line test expects "picker on" to be accepted exactly
// when this is true and refused with a fixed reason otherwise.
constexpr bool kBuildHasPickerWindows = true;
#else
constexpr bool kBuildHasPickerWindows = false;
#endif

// Stands in for the person: keeps each request and its continuation.
struct FakePerson {
  // Every pick request in arrival order; it is never cleared, so indices keep counting across a
  // test's requests.
  std::vector<PickRequest> requests;
  // Continuations not yet finished, oldest first; Choose and Cancel always complete the front one.
  std::vector<PickDone> open;

  // The returned picker captures this, so the FakePerson must outlive every use of it; each call
  // only records and parks the continuation, so nothing answers until the test finishes it.
  messenger_sim::Picker AsPicker() {
    return [this](const PickRequest& request, PickDone done) {
      requests.push_back(request);
      open.push_back(std::move(done));
    };
  }
  void Choose(const Indices& chosen) { Finish(PickResult{false, chosen}); }
  void Cancel() { Finish(PickResult{true, {}}); }
  // The continuation is taken out of the queue before it runs, so the queue no longer holds it
  // while it is being called; with nothing open the assertion fails the test.
  void Finish(const PickResult& result) {
    ASSERT_FALSE(open.empty());
    PickDone done = std::move(open.front());
    open.erase(open.begin());
    done(result);
  }
};

// The picker is installed after the base setup, so every selection in these tests waits on person_
// until Choose or Cancel is called.
class PickerTest : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    simulator_->set_picker(person_.AsPicker());
  }

  // Uses back(), so at least one envelope must have been recorded.
  const messenger_sim::RecordedEnvelope& LastRecord() const { return simulator_->recorder().records().back(); }

  // Sends `envelope` again, as received, to the simulator from the channel's window.
  void Resend(const std::string& envelope) {
    // The channel's window is passed as the WM_COPYDATA sender, and the request goes in byte for
    // byte, reqid included.
    SendCopyData(simulator_->ipc_window(), channel_->window(), envelope.data(),
                 static_cast<DWORD>(envelope.size()));
  }

  // One person for the whole test, so requests and open continuations from earlier cases or calls
  // are still there later.
  FakePerson person_;
};

// Each case picks from a three-contact directory, then resends the same request envelope headless
// against a directory of only the chosen contacts; the two answers must match byte for byte. The
// headless lines leave out the display names that the picker's directory gives, so equality also
// shows that names do not reach the answer.
TEST_F(PickerTest, PickedAnswerIsTheHeadlessAnswerForTheContactsChosen) {
  struct Case {
    const char* command;
    Indices chosen;
    std::vector<const char*> headless_directory;  // scenario lines giving just those contacts
    const char* why;
  };
  const char* const kAlice = "contact c-1001 ou-alice";
  const char* const kBob = "contact c-1002 ou-bob";
  const char* const kCarol = "contact c-1003 ou-carol";
  const Case kCases[] = {
      {"SELECT_CONTACTS", {0, 2}, {kAlice, kCarol}, "two of three"},
      {"SELECT_PRIVILEDGED_CONTACTS", {1}, {kBob}, "one"},
      {"SELECT_USER_DIAL_TICKET", {0, 1, 2}, {kAlice, kBob, kCarol}, "all"},
      {"SELECT_PRIVILEDGED_CONTACTS", {}, {}, "none: count 0 and an empty list"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(simulator_->Apply("clear-contacts", nullptr));
    for (const char* line : {"contact c-1001 ou-alice Alice", "contact c-1002 ou-bob Bob", "contact c-1003 ou-carol"}) {
      ASSERT_TRUE(simulator_->Apply(line, nullptr));
    }
    // Installed again on each pass because the headless half below turns the picker off.
    simulator_->set_picker(person_.AsPicker());
    Reply reply;
    ASSERT_TRUE(channel_->Request(c.command, kRequestContent, Capture(&reply)));
    EXPECT_EQ(reply.calls, 0) << "no answer while the person chooses";
    ASSERT_EQ(simulator_->picking_count(), 1u);
    // Read before Choose: while the person is still choosing, the newest record is the incoming
    // request, not an answer.
    const std::string request = LastRecord().text;
    person_.Choose(c.chosen);
    ASSERT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.status.error_code, 0);
    EXPECT_EQ(simulator_->picking_count(), 0u);
    ASSERT_EQ(LastRecord().direction, messenger_sim::Direction::kOut);
    const std::string picked_answer = LastRecord().text;

    // The same request, headless, with a directory of just those contacts.
    simulator_->set_picker(nullptr);
    ASSERT_TRUE(simulator_->Apply("clear-contacts", nullptr));
    for (const char* line : c.headless_directory) ASSERT_TRUE(simulator_->Apply(line, nullptr));
    Resend(request);
    ASSERT_EQ(LastRecord().direction, messenger_sim::Direction::kOut);
    EXPECT_EQ(LastRecord().text, picked_answer) << "the envelopes differ";
  }
}

TEST_F(PickerTest, CancelAnswersWithTheSimulatorsCancelCodeAndNoContent) {
  Reply reply;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  person_.Cancel();
  ASSERT_EQ(reply.calls, 1);
  EXPECT_EQ(reply.status.error_code, messenger_sim::kErrorSelectionCancelled);
  EXPECT_EQ(reply.status.error_message, messenger_sim::kSelectionCancelledMessage);
  EXPECT_EQ(reply.content, "");
  // Checks the raw envelope text, so it pins both the key order and an empty content string, not
  // just the parsed values.
  EXPECT_NE(LastRecord().text.find(R"("error_code":40010,"error_message":"selection cancelled","content":"")"),
            std::string::npos)
      << LastRecord().text;
}

// The selected ids ou-carol, ou-nobody and ou-alice become indices {0, 2}: they are put in
// directory order and the id the directory lacks is dropped. The contact names come from the
// simulator's own directory.
TEST_F(PickerTest, ThePickerSeesTheDirectoryAndThePrivilegedIdsChosenAlready) {
  Reply reply;
  const std::string privileged = R"({"appid":"app-test","selected_tickets":["tk-1"],)"
                                 R"("selected_open_user_ids":["ou-carol","ou-nobody","ou-alice"]})";
  ASSERT_TRUE(channel_->Request("SELECT_PRIVILEDGED_CONTACTS", privileged, Capture(&reply)));
  // The dial ticket's login is the caller, not a choice.
  ASSERT_TRUE(channel_->Request("SELECT_USER_DIAL_TICKET", R"({"login_open_userid":"ou-bob"})", Capture(&reply)));
  ASSERT_EQ(person_.requests.size(), 2u);
  const PickRequest& first = person_.requests[0];
  EXPECT_EQ(first.command, "SELECT_PRIVILEDGED_CONTACTS");
  ASSERT_EQ(first.contacts.size(), 3u);
  EXPECT_EQ(first.contacts[1].id, "c-1002");
  EXPECT_EQ(first.contacts[1].open_userid, "ou-bob");
  EXPECT_EQ(first.contacts[1].name, "Bob Brown");
  EXPECT_EQ(first.selected, (Indices{0, 2})) << "directory order; unknown ids are left out";
  EXPECT_TRUE(person_.requests[1].selected.empty());
  EXPECT_EQ(messenger_sim::PickerTitle(first.command), L"Kelvo - Select privileged contacts");
  // Both requests are still open, and both use the same Reply, so finishing them in turn brings
  // calls to 2.
  person_.Choose({0});
  person_.Choose({0});
  EXPECT_EQ(reply.calls, 2);
}

// An envelope-error rule answers at once and never opens the picker. A late rule still opens it,
// and the answer is then held past Choose until FlushHeld; index 2 is c-1003.
TEST_F(PickerTest, BehavioursThatReplaceTheSelectionSkipThePickerAndLateOnesWaitForBoth) {
  ASSERT_TRUE(simulator_->Apply("next 1 envelope-error 77 busy", nullptr));
  Reply failed;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&failed)));
  EXPECT_TRUE(person_.requests.empty());
  ASSERT_EQ(failed.calls, 1);
  EXPECT_EQ(failed.status.error_code, 77);

  ASSERT_TRUE(simulator_->Apply("next 1 late", nullptr));
  Reply late;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&late)));
  person_.Choose({2});
  EXPECT_EQ(late.calls, 0) << "a late answer is held after the picker closes";
  EXPECT_EQ(simulator_->FlushHeld(), 1u);
  ASSERT_EQ(late.calls, 1);
  EXPECT_EQ(late.content, R"({"contacts":[{"id":"c-1003"}]})");
}

// Stop drops both open selections from the simulator's count. Finishing one afterwards records
// nothing, and finishing the other after the simulator is destroyed still runs without an answer
// reaching the channel.
TEST_F(PickerTest, ASelectionFinishedAfterStopOrAfterTheSimulatorIsGoneSendsNothing) {
  Reply reply;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  simulator_->Stop();
  EXPECT_EQ(simulator_->picking_count(), 0u);
  const std::size_t records = simulator_->recorder().records().size();
  person_.Choose({0});
  EXPECT_EQ(simulator_->recorder().records().size(), records);
  simulator_.reset();
  person_.Choose({0});
  EXPECT_EQ(reply.calls, 0);
}

// Uses a bare simulator with no channel; "picker off" is always accepted, and an unknown switch
// value is refused.
TEST(PickerScenarioLine, TurnsThePickerOnWhereWindowsCanShowIt) {
  messenger_sim::Simulator simulator;
  std::string why;
  EXPECT_EQ(simulator.Apply("picker on", &why), kBuildHasPickerWindows) << why;
  EXPECT_EQ(simulator.interactive(), kBuildHasPickerWindows);
  if (!kBuildHasPickerWindows) {
    EXPECT_EQ(why, "no picker windows in this build");
  }
  EXPECT_TRUE(simulator.Apply("picker off", &why));
  EXPECT_FALSE(simulator.interactive());
  EXPECT_FALSE(simulator.Apply("picker maybe", &why));
}

}  // namespace
}  // namespace channel_test
