// Every callback the host hands over through the C face is called exactly
// once, on every road an operation can take: a table of the roads that
// used to lose a call or make a second one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "c_api_fixture.h"
#include "messenger_sim/messenger_runner.h"
#include "support/traffic.h"
#if !defined(_WIN32)
#include "win32_standin/control.h"
#endif

namespace c_api_test {
namespace {

using messenger_sim::PumpUntil;
using std::chrono::milliseconds;

// Pumps for a while with nothing expected: what arrives meanwhile is extra.
void PumpQuietly(milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

class ExactlyOnceTest : public CClientFixture {
 protected:
  void TearDown() override {
    messenger_sim::MessengerRunner::UnregisterScheme();
    CClientFixture::TearDown();
  }

  // The session is open, then the messenger goes away; "kelvo:" URLs open
  // but the test itself brings the messenger up, when it wants to.
  void MessengerDownWithLaunchableScheme() {
    OpenSession();
    ASSERT_FALSE(HasFailure());
    sim.Stop();
    sim.set_announce(false);
    sim.recorder().Clear();
    ASSERT_TRUE(launcher.RegisterScheme(messenger_sim::LaunchTarget::kNothing));
  }

  void StartAndAnnounce() {
    messenger_sim::PumpPending();
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(sim.Announce());
    messenger_sim::PumpPending();
  }

  // Envelopes the messenger received since it went down.
  std::size_t SelectionsReceived() const { return kvapi_test::ReceivedCount(sim); }

  messenger_sim::MessengerRunner launcher;
};

TEST_F(ExactlyOnceTest, ASecondAnnouncementDoesNotRunAnAnsweredOperationAgain) {
  MessengerDownWithLaunchableScheme();
  SelectionReport report;
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &report), KELVO_OK);
  EXPECT_EQ(log.launches, 1);
  StartAndAnnounce();
  ASSERT_EQ(report.calls, 1);
  EXPECT_EQ(report.error_code, 0);

  // A restart, a second instance, a duplicate broadcast: all the same here.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sim.Announce());
  messenger_sim::PumpPending();
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(SelectionsReceived(), 1u);
}

TEST_F(ExactlyOnceTest, CloseAnswersEveryPendingCallbackWithTheCancellationCode) {
  OpenSession();
  ASSERT_TRUE(sim.Apply("on * no-answer", nullptr));
  SelectionReport contacts, privileged, dial;
  const kelvo_privileged_contacts_request request = PrivilegedRequest(0, nullptr, 0, nullptr, 0);
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &contacts), KELVO_OK);
  ASSERT_EQ(kelvo_client_select_privileged_contacts(client, &request, &RecordPrivileged, &privileged), KELVO_OK);
  ASSERT_EQ(kelvo_client_select_user_dial_ticket(client, "m-1", &RecordDialTicket, &dial), KELVO_OK);
  ASSERT_EQ(kelvo_client_close(client), KELVO_OK);
  for (const SelectionReport* report : {&contacts, &privileged, &dial}) {
    EXPECT_EQ(report->calls, 1);
    EXPECT_EQ(report->error_code, KELVO_RESULT_CANCELLED);
  }
  PumpQuietly(milliseconds(700));
  for (const SelectionReport* report : {&contacts, &privileged, &dial}) EXPECT_EQ(report->calls, 1);
}

TEST_F(ExactlyOnceTest, AnOperationWaitingForALaunchIsCancelledByClose) {
  MessengerDownWithLaunchableScheme();
  SelectionReport report;
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &report), KELVO_OK);
  EXPECT_EQ(report.calls, 0);
  ASSERT_EQ(kelvo_client_close(client), KELVO_OK);
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(report.error_code, KELVO_RESULT_CANCELLED);
  messenger_sim::PumpPending();
  ASSERT_TRUE(sim.Start());
  EXPECT_FALSE(sim.Announce()) << "no library window is left to tell";
  EXPECT_EQ(report.calls, 1);
}

TEST_F(ExactlyOnceTest, CloseInsideACallbackIsCarriedOutWhenTheCallbackReturns) {
  OpenSession();
  SelectionReport first, second;
  ASSERT_TRUE(sim.Apply("on * no-answer", nullptr));
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &second), KELVO_OK);
  ASSERT_TRUE(sim.Apply("on * answer", nullptr));
  kelvo_status inside = KELVO_ERROR_INTERNAL;
  first.inside = [&] {
    inside = kelvo_client_close(client);
    EXPECT_EQ(second.calls, 0) << "nothing is torn down under the running callback";
  };
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &first), KELVO_OK);
  ASSERT_TRUE(PumpUntil([&] { return first.calls > 0; }));
  EXPECT_EQ(inside, KELVO_OK);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1) << "the close, carried out, cancels what was pending";
  EXPECT_EQ(second.error_code, KELVO_RESULT_CANCELLED);
  EXPECT_EQ(kelvo_client_request_key_code(client), KELVO_ERROR_CLOSED);
}

#if !defined(_WIN32)
// Natively the window system can be told to fail; on Windows two copies of
// the channel in one process are the real case (the module suite).
TEST_F(ExactlyOnceTest, AClientWithoutAWindowIsNotOpened) {
  win32_standin::SetFailCreateWindow(true);
  const kelvo_config config = SampleCConfig();
  const kelvo_handlers handlers = RecordingHandlers(&log);
  kelvo_client* broken = nullptr;
  const kelvo_status status = kelvo_client_open(&config, &handlers, &broken);
  win32_standin::SetFailCreateWindow(false);
  EXPECT_EQ(status, KELVO_ERROR_NO_WINDOW) << "no window to receive answers";
  EXPECT_EQ(broken, nullptr);
}
#endif

TEST_F(ExactlyOnceTest, ALaunchThatNeverAnnouncesEndsInOneAnswerAfterTheDeadline) {
  ReopenWithLaunchTimeout(300);
  MessengerDownWithLaunchableScheme();
  SelectionReport report;
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &report), KELVO_OK);
  EXPECT_EQ(log.launches, 1);
  ASSERT_TRUE(PumpUntil([&] { return report.calls > 0; }, milliseconds(3000)));
  EXPECT_EQ(report.error_code, KELVO_RESULT_LAUNCH_TIMEOUT);
  // A messenger that turns up after the deadline runs nothing.
  StartAndAnnounce();
  PumpQuietly(milliseconds(100));
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(SelectionsReceived(), 0u);
}

TEST_F(ExactlyOnceTest, AnAnswerInsideTheSendCountsAsDeliveredWhenTheWindowThenGoes) {
  OpenSession();
  ASSERT_TRUE(launcher.RegisterScheme(messenger_sim::LaunchTarget::kNothing));
  // The messenger answers inside the send, then its window goes and the
  // send fails; the host's callback meanwhile left a stale last error.
  SelectionReport report;
  report.inside = [] { SetLastError(ERROR_INVALID_WINDOW_HANDLE); };
  VanishAfterAnswering(&sim);
  ASSERT_EQ(kelvo_client_select_contacts(client, &RecordContacts, &report), KELVO_OK);
  messenger_sim::PumpPending();
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(report.error_code, 0);
  EXPECT_EQ(log.launches, 0) << "the operation is not run a second time";
}

TEST(ExactlyOnceThreads, ClientsOpenedOnTwoThreadsAtOnceEachGetAWindowAndAnswers) {
  constexpr int kRounds = 50;
  std::atomic<int> opened{0}, refused{0};
  auto open_many = [&] {
    for (int i = 0; i < kRounds; ++i) {
      HandlerLog log;
      const kelvo_config config = SampleCConfig();
      const kelvo_handlers handlers = RecordingHandlers(&log);
      kelvo_client* client = nullptr;
      if (kelvo_client_open(&config, &handlers, &client) == KELVO_OK && client != nullptr) {
        ++opened;
        kelvo_client_close(client);
      } else {
        ++refused;
      }
    }
  };
  std::thread a(open_many), b(open_many);
  a.join();
  b.join();
  EXPECT_EQ(opened.load(), 2 * kRounds);
  EXPECT_EQ(refused.load(), 0);
}

}  // namespace
}  // namespace c_api_test
