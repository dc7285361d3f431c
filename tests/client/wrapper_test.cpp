// The facade's own behaviour: observers, copies, and lifetimes that end
// inside a notification or a report.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "client_fixture.h"

namespace client_test {
namespace {

using WrapperTest = ClientFixture;

TEST_F(WrapperTest, AnObserverAddedTwiceIsNotifiedTwiceAndRemovedEverywhere) {
  RecordingObserver other;
  wrapper->AddObserver(&other);
  // The fixture has already registered `observer`, so this second add lists it twice and one Init
  // tells it two times.
  wrapper->AddObserver(&observer);
  wrapper->Init(SampleConfig());
  EXPECT_EQ(observer.sessions.size(), 2u);
  EXPECT_EQ(other.sessions.size(), 1u);

  // One remove drops every occurrence, as the next Init shows.
  wrapper->RemoveObserver(&observer);
  wrapper->Init(SampleConfig());
  EXPECT_EQ(observer.sessions.size(), 2u) << "both occurrences removed";
  EXPECT_EQ(other.sessions.size(), 2u);

  RecordingObserver never_added;
  // Removing an observer never added, or null, leaves the list as it was.
  wrapper->RemoveObserver(&never_added);
  wrapper->RemoveObserver(nullptr);
  wrapper->Init(SampleConfig());
  EXPECT_EQ(other.sessions.size(), 3u);
}

TEST_F(WrapperTest, ObserversAreToldInInsertionOrder) {
  std::string order;
  RecordingObserver first, second;
  // The fixture's observer is removed so the order string holds only these two.
  wrapper->RemoveObserver(&observer);
  first.on_fetch = [&] { order += "1"; };
  second.on_fetch = [&] { order += "2"; };
  wrapper->AddObserver(&second);
  wrapper->AddObserver(&first);
  // A duplicate is told at each of its positions: second, first, second gives "212".
  wrapper->AddObserver(&second);
  wrapper->Init(SampleConfig());
  EXPECT_EQ(order, "212");
}

TEST_F(WrapperTest, CopiesShareTheClientAndItsCreatorsObservers) {
  OpenSession();
  RecordingObserver copy_observer;
  // The copy shares the client, so the session OpenSession opened already serves its selection.
  KVClinetWrapper copy(*wrapper);
  copy.AddObserver(&copy_observer);

  // The copy goes through the same client: its gate is open already.
  ContactsReport report;
  copy.SelectContact(SampleConfig(), report.Callback());
  ASSERT_TRUE(PumpUntil([&] { return report.calls > 0; }));
  EXPECT_EQ(report.status.error_code, 0);
  EXPECT_EQ(report.nodes.size(), 3u);

  // Init on the copy notifies the creator's observers, not the one added to the copy.
  copy.Init(SampleConfig());
  EXPECT_EQ(observer.sessions.size(), 2u) << "the creator's observers hear the copy's Init";
  EXPECT_TRUE(copy_observer.sessions.empty());

  // Copy assignment: the target's own client goes, the source's is shared.
  KVClinetWrapper assigned;
  RecordingObserver assigned_observer;
  assigned.AddObserver(&assigned_observer);
  // Assignment replaces the target's client and observer list with the source's, so
  // assigned_observer hears nothing from here on.
  assigned = *wrapper;
  ContactsReport assigned_report;
  assigned.SelectContact(SampleConfig(), assigned_report.Callback());
  ASSERT_TRUE(PumpUntil([&] { return assigned_report.calls > 0; }));
  EXPECT_EQ(assigned_report.status.error_code, 0) << "shares the open session";
  assigned.Init(SampleConfig());
  EXPECT_EQ(observer.sessions.size(), 3u);
  EXPECT_TRUE(assigned_observer.sessions.empty()) << "its observer list was replaced by the source's copy";
}

TEST_F(WrapperTest, ACopyOutlivingTheCreatorNeverCallsIntoIt) {
  OpenSession();
  KVClinetWrapper copy(*wrapper);
  // The creator's last reference goes while the copy survives; clearing the recorder isolates what
  // follows.
  wrapper.reset();
  sim.recorder().Clear();

  copy.Init(SampleConfig());  // the creator is gone: nobody to tell, nothing asked
  EXPECT_TRUE(Received().empty());
  // The notice from OpenSession is still the only one.
  EXPECT_EQ(observer.sessions.size(), 1u);

  ContactsReport report;
  copy.SelectContact(SampleConfig(), report.Callback());
  ASSERT_TRUE(PumpUntil([&] { return report.calls > 0; }));
  EXPECT_EQ(report.status.error_code, 0) << "selections still work";
}

TEST_F(WrapperTest, DelegateOnlySlotsReachNoObserver) {
  // Reaches the slots directly through the delegate interface.
  kvapi::ClientDelegate& delegate = *wrapper;
  bool completed = false;
  // The HTTP slot neither completes the request nor notifies anyone, and a key update reaches no
  // observer either.
  delegate.SendHttpRequest(kvapi::HttpRequest{}, [&](const kvapi::HttpResponse&) { completed = true; });
  delegate.OnSessionKeyDidUpdate();
  EXPECT_FALSE(completed);
  EXPECT_TRUE(observer.sessions.empty());
  EXPECT_EQ(observer.launches, 0);

  // FetchSession and OnKelvoLaunch are forwarded: one notice and one launch.
  delegate.FetchSession("kc", kvapi::Status{}, nullptr);
  delegate.OnKelvoLaunch();
  EXPECT_EQ(observer.sessions.size(), 1u);
  EXPECT_EQ(observer.launches, 1);

  KVClinetWrapper lonely;
  kvapi::ClientDelegate& lonely_delegate = lonely;
  // A wrapper with no observers must absorb both notifications.
  EXPECT_NO_THROW(lonely_delegate.FetchSession("kc", kvapi::Status{}, nullptr));
  EXPECT_NO_THROW(lonely_delegate.OnKelvoLaunch());
}

TEST_F(WrapperTest, ObserversMayChangeTheListFromInsideANotification) {
  RecordingObserver added, removed, remover_target;
  wrapper->AddObserver(&removed);
  // The first observer removes the second and adds a third.
  observer.on_fetch = [&] {
    wrapper->RemoveObserver(&removed);
    wrapper->AddObserver(&added);
    wrapper->RemoveObserver(&observer);
  };
  // Changes take effect while the round runs: a removed observer later in the list is skipped, and
  // an added one waits for the next Init.
  wrapper->Init(SampleConfig());
  EXPECT_EQ(observer.sessions.size(), 1u);
  EXPECT_TRUE(removed.sessions.empty()) << "removed before its turn";
  EXPECT_TRUE(added.sessions.empty()) << "added during the round: told from the next one";

  wrapper->Init(SampleConfig());
  EXPECT_EQ(observer.sessions.size(), 1u);
  EXPECT_TRUE(removed.sessions.empty());
  EXPECT_EQ(added.sessions.size(), 1u);
}

TEST_F(WrapperTest, AnObserverThatThrowsDoesNotStopTheOthers) {
  RecordingObserver second;
  // An exception from the first observer must neither escape Init nor skip the second observer.
  observer.on_fetch = [] { throw std::runtime_error("observer failure"); };
  wrapper->AddObserver(&second);
  EXPECT_NO_THROW(wrapper->Init(SampleConfig()));
  EXPECT_EQ(observer.sessions.size(), 1u);
  EXPECT_EQ(second.sessions.size(), 1u);
}

TEST_F(WrapperTest, AnObserverMayDropTheLastReferenceToTheWrapper) {
  RecordingObserver second;
  wrapper->AddObserver(&second);
  std::function<bool(const std::string&)> check;
  observer.on_fetch = [&] {
    // The check is captured before the reset so it can still be called once the wrapper is gone.
    check = observer.sessions.back().check;
    EXPECT_TRUE(check("ou-alice"));
    wrapper.reset();
  };
  // Init is called through a raw pointer because the hook resets the shared pointer in the middle
  // of the call.
  KVClinetWrapper* raw = wrapper.get();  // the fixture's reference is the last one
  raw->Init(SampleConfig());
  EXPECT_EQ(wrapper, nullptr);
  EXPECT_EQ(observer.sessions.size(), 1u);
  EXPECT_TRUE(second.sessions.empty()) << "the round ends with its wrapper";
  // After the wrapper is destroyed, the same check that accepted "ou-alice" answers false.
  EXPECT_FALSE(check("ou-alice"));
}

TEST_F(WrapperTest, ACallbackMayDropTheLastReferenceInsideItsReport) {
  OpenSession();
  // Delivered inside SendMessageW, while the request is still on the stack.
  int calls = 0;
  KVClinetWrapper* raw = wrapper.get();
  // The report runs synchronously inside the call, and the callback destroys the wrapper before
  // SelectContact returns.
  raw->SelectContact(SampleConfig(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>& nodes) {
    ++calls;
    EXPECT_EQ(status.error_code, 0);
    EXPECT_EQ(nodes.size(), 3u);
    wrapper.reset();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(wrapper, nullptr);
  EXPECT_EQ(messenger_sim::Simulator::FindAppWindow(), nullptr) << "the channel's window went with the client";
}

TEST_F(WrapperTest, ACallbackMayDropTheLastReferenceInsideALateReport) {
  OpenSession();
  // The simulator holds its next two answers until FlushHeld.
  ASSERT_TRUE(sim.Apply("next 2 late", nullptr));
  int first = 0, second = 0;
  wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), [&](kvapi::KVKSelectPrivilegedContactResp& resp) {
    ++first;
    EXPECT_EQ(resp.error_code, 0);
    // Resetting in the first report destroys the client, so the second held answer must reach no
    // one.
    wrapper.reset();
  });
  wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), [&](kvapi::KVKSelectUserDialTicketResp&) { ++second; });
  ASSERT_EQ(sim.held_count(), 2u);
  // Releases both held answers, then pumps so they are dispatched.
  sim.FlushHeld();
  PumpPending();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "its client went before its answer";
}

TEST_F(WrapperTest, AReplyAfterTheClientIsGoneReachesNobody) {
  OpenSession();
  ASSERT_TRUE(sim.Apply("next 1 late", nullptr));
  int calls = 0;
  wrapper->SelectContact(SampleConfig(), [&](kvapi::Status, const std::vector<kvapi::ContactNode>&) { ++calls; });
  // The client is destroyed while its answer is still held by the simulator.
  wrapper.reset();
  sim.FlushHeld();
  PumpPending();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace client_test
