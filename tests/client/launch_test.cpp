// The messenger is not running: the client launches it and runs the
// operation again when it first announces itself, or answers when it does
// not announce itself in time.

#include <gtest/gtest.h>

#include <string>

#include "client_fixture.h"
#include "kelvo_sdk/channel/commands.h"

namespace client_test {
namespace {

class ClientLaunchTest : public ClientFixture {
 protected:
  // A session is open, then the messenger goes away; "kelvo:" URLs open.
  void SetUp() override {
    ClientFixture::SetUp();
    OpenSession();
    ASSERT_FALSE(HasFailure());
    sim.Stop();
    sim.set_announce(false);  // the test announces, the same on every platform
    sim.recorder().Clear();
    ASSERT_TRUE(launcher.RegisterScheme(messenger_sim::LaunchTarget::kNothing));
  }

  void TearDown() override {
    messenger_sim::MessengerRunner::UnregisterScheme();
    ClientFixture::TearDown();
  }

  // The launched messenger is up and says so.
  void StartAndAnnounce() {
    PumpPending();  // the launch itself
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(sim.Announce());
    PumpPending();
  }

  // "kelvo:" URLs open, but the test brings the messenger up itself.
  messenger_sim::MessengerRunner launcher;

  std::vector<std::string> ReceivedCommands() const {
    std::vector<std::string> commands;
    for (const auto& request : Received()) commands.push_back(request.command);
    return commands;
  }
};

TEST_F(ClientLaunchTest, OneLaunchThenTheFirstAnnouncementRunsTheOperationOnce) {
  RecordingObserver second;
  wrapper->AddObserver(&second);
  PrivilegedReport report;
  wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), report.Callback());
  EXPECT_EQ(observer.launches, 1);
  EXPECT_EQ(second.launches, 1);
  EXPECT_EQ(report.calls, 0) << "no report while the messenger starts";

  // Each run reads the time when it runs: the retried one after the launch.
  // (The first attempt went to the messenger's remembered window, which is
  // gone, and so made its content before learning that.)
  CountingClock clock(500);
  StartAndAnnounce();
  ASSERT_EQ(report.calls, 1);
  EXPECT_EQ(report.resp.error_code, 0);
  EXPECT_EQ(report.resp.open_user_id_list, sim.directory().OpenUserIds());

  // Later announcements (a restart, a second instance, a duplicate) run
  // nothing: the operation has had its answer.
  ASSERT_TRUE(sim.Announce());
  ASSERT_TRUE(sim.Announce());
  PumpPending();
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(observer.launches, 1);

  const auto received = Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].command, "SELECT_PRIVILEDGED_CONTACTS");
  EXPECT_NE(received[0].content.find(R"("selected_open_user_ids":["ou-bob","ou-carol"])"), std::string::npos);
  EXPECT_NE(received[0].content.find(R"("request_time":500,)"), std::string::npos);
}

TEST_F(ClientLaunchTest, OfTwoOperationsStartedWhileDownTheEarlierHearsItWasReplaced) {
  ContactsReport contacts;
  DialTicketReport dial;
  wrapper->SelectContact(SampleConfig(), contacts.Callback());
  EXPECT_EQ(contacts.calls, 0);
  wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), dial.Callback());
  EXPECT_EQ(observer.launches, 2) << "each operation launched";
  ASSERT_EQ(contacts.calls, 1) << "the earlier one is answered as soon as it is replaced";
  EXPECT_EQ(contacts.status.error_code, kvapi::kStatusReplaced);
  EXPECT_TRUE(contacts.nodes.empty());

  StartAndAnnounce();
  EXPECT_EQ(contacts.calls, 1);
  ASSERT_EQ(dial.calls, 1);
  EXPECT_EQ(dial.resp.selected_ticket, sim.directory().ticket());

  ASSERT_TRUE(sim.Announce());
  PumpPending();
  EXPECT_EQ(contacts.calls, 1);
  EXPECT_EQ(dial.calls, 1);
  EXPECT_EQ(ReceivedCommands(), (Names{"SELECT_USER_DIAL_TICKET"}));
}

TEST_F(ClientLaunchTest, InitWhileDownAsksForTheKeyCodeOnceAnnounced) {
  const std::size_t before = observer.sessions.size();
  wrapper->Init(SampleConfig());
  EXPECT_EQ(observer.launches, 1);
  EXPECT_EQ(observer.sessions.size(), before);
  StartAndAnnounce();
  ASSERT_EQ(observer.sessions.size(), before + 1);
  EXPECT_EQ(observer.sessions.back().status.error_code, 0);
  EXPECT_FALSE(observer.sessions.back().code.empty());
  EXPECT_EQ(ReceivedCommands(), (Names{"GET_KEYCODE"}));
}

TEST_F(ClientLaunchTest, AFailedLaunchIsReportedAtOnceAndNeverRunsLater) {
  ASSERT_TRUE(messenger_sim::MessengerRunner::UnregisterScheme());
  ContactsReport contacts;
  wrapper->SelectContact(SampleConfig(), contacts.Callback());
  EXPECT_EQ(observer.launches, 0);
  ASSERT_EQ(contacts.calls, 1) << "reported before SelectContact returns";
  EXPECT_EQ(contacts.status.error_code, kvapi::kStatusLaunchFailed);
  EXPECT_TRUE(contacts.nodes.empty());
  PumpPending();
  EXPECT_FALSE(sim.started());

  // Started by other means, the messenger's announcement does not run an
  // operation that has had its answer.
  StartAndAnnounce();
  EXPECT_EQ(contacts.calls, 1);
  EXPECT_TRUE(Received().empty());
}

TEST_F(ClientLaunchTest, AFailedLaunchReachesTheKeyCodeRequestThroughFetchSession) {
  ASSERT_TRUE(messenger_sim::MessengerRunner::UnregisterScheme());
  const std::size_t before = observer.sessions.size();
  wrapper->Init(SampleConfig());
  ASSERT_EQ(observer.sessions.size(), before + 1);
  EXPECT_EQ(observer.sessions.back().status.error_code, kvapi::kStatusLaunchFailed);
  EXPECT_TRUE(observer.sessions.back().code.empty());
}

TEST_F(ClientLaunchTest, EmptyAndThrowingCallbacksOnTheRetryPath) {
  const std::function<void(kvapi::KVKSelectUserDialTicketResp&)> none;
  wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), none);
  EXPECT_NO_THROW(StartAndAnnounce());
  sim.Stop();
  wrapper->SelectContact(SampleConfig(), [](auto&&...) { throw std::runtime_error("host failure"); });
  EXPECT_NO_THROW(StartAndAnnounce());
  EXPECT_EQ(ReceivedCommands(), (Names{"SELECT_USER_DIAL_TICKET", "SELECT_CONTACTS"}));
}

TEST_F(ClientLaunchTest, TheClientGoneBeforeTheAnnouncementRunsNothing) {
  int calls = 0;
  wrapper->SelectContact(SampleConfig(), [&](kvapi::Status, const std::vector<kvapi::ContactNode>&) { ++calls; });
  wrapper.reset();
  PumpPending();
  ASSERT_TRUE(sim.Start());
  EXPECT_FALSE(sim.Announce()) << "no library window to tell";
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Received().empty());
}

TEST_F(ClientLaunchTest, ACallbackMayDropTheLastReferenceInsideARetriedReport) {
  int calls = 0;
  wrapper->SelectContact(SampleConfig(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>&) {
    ++calls;
    EXPECT_EQ(status.error_code, 0);
    wrapper.reset();
  });
  StartAndAnnounce();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(wrapper, nullptr);
}

}  // namespace
}  // namespace client_test
