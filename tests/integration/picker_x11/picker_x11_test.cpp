// The messenger's picker on a real X display (Xvfb, Wine's X11 driver):
// messenger_sim.exe --interactive runs as a process of its own, the client
// asks for a selection, and this test plays the person through the picker's
// window messages (LB_SETSEL, BM_CLICK). The callback must get exactly the
// entries chosen, and the answer must be the headless simulator's envelope.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/copydata.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/picker.h"
#include "messenger_sim/picker_driver.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"
#include "support/fakes.h"
#include "support/samples.h"

namespace kvapi_test {
namespace {

using messenger_sim::PumpPending;
using messenger_sim::PumpUntil;

using Names = std::vector<std::string>;
// Bound on every wait for the separate messenger process and its picker; an assertion around
// PumpUntil fails once it runs out.
constexpr auto kLimit = std::chrono::milliseconds(20000);

// The simulator counts as up exactly while ControlClient::FindSimulator finds it.
bool SimulatorRunning() { return messenger_sim::ControlClient::FindSimulator() != nullptr; }

// One envelope of the simulator's recording, as compact JSON text.
struct Recorded {
  std::string dir;
  std::string envelope;
};

// Fetches the "records" reply over the control channel and splits it into lines, each a JSON
// object; lines that fail to parse, aren't objects or lack "envelope" are skipped, and each
// envelope is rewritten as compact JSON so two records can be compared as strings.
std::vector<Recorded> SimulatorRecords() {
  std::string lines;
  EXPECT_TRUE(messenger_sim::ControlClient().Send("records", &lines));
  std::vector<Recorded> records;
  std::size_t at = 0;
  while (at < lines.size()) {
    std::size_t end = lines.find('\n', at);
    // A last line with no newline runs to the end of the text.
    if (end == std::string::npos) end = lines.size();
    rapidjson::Document line;
    line.Parse(lines.c_str() + at, end - at);
    // Past the newline; after the last line this exceeds lines.size() and ends the loop.
    at = end + 1;
    if (line.HasParseError() || !line.IsObject() || !line.HasMember("envelope")) continue;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    line["envelope"].Accept(writer);
    // "dir" reads "in" for a request the simulator received and "out" for its answer, as the last
    // test asserts.
    records.push_back({line["dir"].GetString(), std::string(buffer.GetString(), buffer.GetSize())});
  }
  return records;
}

class PickerOnDisplayTest : public ::testing::Test {
 protected:
  // One interactive messenger serves the whole suite; a leftover simulator would be found in its
  // place, so the suite refuses to start beside one.
  static void SetUpTestSuite() {
    ASSERT_FALSE(SimulatorRunning()) << "a simulator from an earlier run is still up";
    messenger_sim::MessengerSetup setup;
    setup.interactive = true;
    runner_ = new messenger_sim::MessengerRunner(setup);
    ASSERT_TRUE(runner_->Start());
    ASSERT_TRUE(PumpUntil(SimulatorRunning, kLimit));
  }

  // Waits until the simulator can no longer be found, so a later run's check at suite start
  // passes.
  static void TearDownTestSuite() {
    delete runner_;
    runner_ = nullptr;
    PumpUntil([] { return !SimulatorRunning(); }, kLimit);
  }

  static messenger_sim::MessengerRunner* runner_;

  // Each test gets a fresh wrapper with a session: Init leads to a session code the observer
  // records, which must carry error 0, and the key derived from it is handed back.
  void SetUp() override {
    ASSERT_TRUE(SimulatorRunning());
    wrapper_ = std::make_shared<KVClinetWrapper>();
    wrapper_->AddObserver(&observer_);
    wrapper_->Init(SampleConfig());
    ASSERT_TRUE(PumpUntil([&] { return !observer_.sessions.empty(); }, kLimit));
    ASSERT_EQ(observer_.sessions[0].status.error_code, 0);
    wrapper_->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(observer_.sessions[0].code));
  }

  void TearDown() override {
    // A picker a failed test left open would answer the next test's request.
    if (HWND picker = messenger_sim::FindPicker()) messenger_sim::ClickButton(picker, IDCANCEL);
    PumpUntil([] { return messenger_sim::FindPicker() == nullptr; }, kLimit);
    // Pending messages are then pumped, so a late answer reaches this wrapper before it is
    // released.
    PumpPending();
    wrapper_.reset();
  }

  // The picker the last request opened, once it is on the display.
  static HWND AwaitPicker() {
    HWND picker = nullptr;
    // The assignment inside the predicate keeps the handle that ended the wait; on timeout it
    // stays null.
    EXPECT_TRUE(PumpUntil([&] { return (picker = messenger_sim::FindPicker()) != nullptr; }, kLimit));
    return picker;
  }

  RecordingObserver observer_;
  std::shared_ptr<KVClinetWrapper> wrapper_;
};

messenger_sim::MessengerRunner* PickerOnDisplayTest::runner_ = nullptr;

TEST_F(PickerOnDisplayTest, ContactsChosenInThePickerAreWhatTheCallbackGets) {
  int calls = 0;
  bool picker_gone_first = false;
  Names ids;
  HWND picker = nullptr;
  // picker is captured by reference, so the callback tests the handle assigned below, as it stands
  // when the answer arrives.
  wrapper_->SelectContact(SampleConfig(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>& nodes) {
    ++calls;
    picker_gone_first = !IsWindow(picker);
    EXPECT_EQ(status.error_code, 0);
    for (const auto& node : nodes) ids.push_back(node.id);
  });
  picker = AwaitPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(messenger_sim::PickerTitleOf(picker), L"Kelvo - Select contacts");
  const auto entries = messenger_sim::PickerEntries(picker);
  ASSERT_EQ(entries.size(), 3u);
  // Each entry shows the name, a tab, the contact id and the open user id.
  EXPECT_EQ(entries[1], L"Bob Brown \tc-1002  /  ou-bob");
  EXPECT_TRUE(messenger_sim::PickerSelection(picker).empty());

  // Nothing is answered while the picker is open.
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(calls, 0);

  // Rows 0 and 2 are the contacts c-1001 and c-1003 expected below.
  ASSERT_TRUE(messenger_sim::SelectOnly(picker, {0, 2}));
  EXPECT_EQ(messenger_sim::PickerSelection(picker), (std::vector<int>{0, 2}));
  ASSERT_TRUE(messenger_sim::ClickButton(picker, IDOK));
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }, kLimit));
  // Drains anything further so that a duplicate answer would show as calls 2.
  PumpPending();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ids, (Names{"c-1001", "c-1003"}));
  EXPECT_TRUE(picker_gone_first) << "the answer must come after the window closed";
}

TEST_F(PickerOnDisplayTest, PrivilegedPickerStartsFromTheIdsChosenAlready) {
  kvapi::KVKSelectPrivilegedContactReq request;
  request.selected_open_user_ids = {"ou-bob"};
  int calls = 0;
  kvapi::KVKSelectPrivilegedContactResp resp;
  wrapper_->KVKSelectPrivilegedContact(request, [&](kvapi::KVKSelectPrivilegedContactResp& r) {
    ++calls;
    resp = r;
  });
  HWND picker = AwaitPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(messenger_sim::PickerTitleOf(picker), L"Kelvo - Select privileged contacts");
  // Row 1 is ou-bob, preselected from selected_open_user_ids.
  EXPECT_EQ(messenger_sim::PickerSelection(picker), (std::vector<int>{1}));
  // Adds row 2, ou-carol, so two ids and a count of 2 come back.
  ASSERT_TRUE(messenger_sim::SelectOnly(picker, {1, 2}));
  ASSERT_TRUE(messenger_sim::ClickButton(picker, IDOK));
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }, kLimit));
  EXPECT_EQ(resp.error_code, 0);
  EXPECT_EQ(resp.open_user_id_list, (Names{"ou-bob", "ou-carol"}));
  EXPECT_EQ(resp.selected_user_count, 2);
  EXPECT_EQ(resp.selected_ticket, "tk-sim-0001");
}

TEST_F(PickerOnDisplayTest, CancelAnswersWithTheSimulatorsCancelCode) {
  int calls = 0;
  kvapi::KVKSelectUserDialTicketResp resp;
  wrapper_->KVKSelectUserDialTicketReq({"ou-alice", "meeting-42"}, [&](kvapi::KVKSelectUserDialTicketResp& r) {
    ++calls;
    resp = r;
  });
  HWND picker = AwaitPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(messenger_sim::PickerTitleOf(picker), L"Kelvo - Select users to call");
  ASSERT_TRUE(messenger_sim::SelectOnly(picker, {0}));
  // Cancel discards the row just selected: the answer carries the cancel code and empty fields.
  ASSERT_TRUE(messenger_sim::ClickButton(picker, IDCANCEL));
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }, kLimit));
  PumpPending();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(resp.error_code, messenger_sim::kErrorSelectionCancelled);
  EXPECT_EQ(resp.error_message, messenger_sim::kSelectionCancelledMessage);
  EXPECT_TRUE(resp.login_open_userid.empty());
  EXPECT_TRUE(resp.selected_ticket.empty());
}

TEST_F(PickerOnDisplayTest, PickedAnswerIsByteForByteTheHeadlessAnswer) {
  int calls = 0;
  wrapper_->SelectContact(SampleConfig(), [&](kvapi::Status, const std::vector<kvapi::ContactNode>&) { ++calls; });
  HWND picker = AwaitPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(messenger_sim::SelectOnly(picker, {0, 2}));
  ASSERT_TRUE(messenger_sim::ClickButton(picker, IDOK));
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }, kLimit));
  auto records = SimulatorRecords();
  ASSERT_GE(records.size(), 2u);
  // The selection left the request ("in") and its picked answer ("out") as the two newest records.
  const Recorded request = records[records.size() - 2];
  const Recorded picked = records.back();
  ASSERT_EQ(request.dir, "in");
  ASSERT_EQ(picked.dir, "out");

  // The same messenger, headless, with a directory of just those two,
  // given the very same request envelope.
  messenger_sim::ControlClient control;
  // Headless, and with a directory of only the two picked contacts, so the same request yields the
  // same selection without a person.
  for (const char* line : {"picker off", "clear-contacts", "contact c-1001 ou-alice", "contact c-1003 ou-carol"}) {
    ASSERT_TRUE(control.Send(line)) << line;
  }
  // From the library's window, as the original came; it drops the second
  // answer to a request already answered.
  messenger_sim::SendCopyData(messenger_sim::ControlClient::FindSimulator(), messenger_sim::Simulator::FindAppWindow(),
                              request.envelope);
  records = SimulatorRecords();
  ASSERT_EQ(records.back().dir, "out");
  // Compared as the compact JSON text SimulatorRecords produces.
  EXPECT_EQ(records.back().envelope, picked.envelope);
  // Restores the three-contact directory and the picker for the tests that follow.
  for (const char* line : {"clear-contacts", "contact c-1001 ou-alice Alice Archer", "contact c-1002 ou-bob Bob Brown",
                           "contact c-1003 ou-carol Carol Chen", "picker on"}) {
    ASSERT_TRUE(control.Send(line)) << line;
  }
  PumpPending();
  // The resent request's answer never reaches this callback.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kvapi_test
