// The session handshake of a fresh KelvoSDKInstance against the real
// messenger client, the simulated messenger, the stand-in host and the timer
// service on a manual clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bridge_fixture.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace bridge_test {
namespace {

using Call = SessionLog::Call;
using Calls = std::vector<Call>;

// These are the HRESULTs the timer adapter returns: kNotImpl for timer ids other than 1, and
// kUnexpected once its owner is gone.
constexpr HRESULT kNotImpl = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFFu);

class SessionFlowTest : public BridgeTest {};

TEST_F(SessionFlowTest, HandshakeEndsWithZeroAndASessionTheClientCanUse) {
  AnswerAuthCodes();
  KelvoSDKInstance& instance = MakeInstance();
  SessionLog log;
  RunHandshake(&log);

  EXPECT_EQ(log.calls, (Calls{{0, ""}}));
  // 2: the session-key request of PrepareSession; 1: the auth code of the fetch.
  EXPECT_EQ(HandleCodes(), (std::vector<int>{2, 1}));
  const auto handles = host_control::HandleCalls();
  EXPECT_STREQ(handles[0].data.GetCStr("open_userid"), kOpenUserId);
  const std::string auth_code = handles[1].data.GetCStr("auth_code");
  // The auth code the host receives is the one the auth service derives from the fixture's app id
  // and user.
  EXPECT_EQ(auth_code, messenger_sim::AuthService::KeyCodeFor(kAppId, kOpenUserId));
  // The wait is over: no timeout follows the key.
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
  // Advancing past any timeout adds no second call, and a 0 ends the pending wait.
  nrtimer_control::Advance(10000);
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_FALSE(instance.has_pending_session_callback());

  // The client now holds the key the host's service made.
  kvapi::KVKSelectPrivilegedContactResp response;
  int answers = 0;
  instance.SelectPrivilegedContant({}, [&](kvapi::KVKSelectPrivilegedContactResp& r) {
    response = r;
    ++answers;
  }, 0);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(response.error_code, 0);
  EXPECT_EQ(response.open_user_id_list, simulator_->directory().OpenUserIds());

  // With key and configuration in place, the next PrepareSession answers at once.
  SessionLog again;
  // With key and configuration both present, PrepareSession answers 0 synchronously and makes no
  // new Handle call, so the count stays at two.
  instance.PrepareSession(again.Callback());
  EXPECT_EQ(again.calls, (Calls{{0, ""}}));
  EXPECT_EQ(HandleCodes().size(), 2u);
}

// Without a user notify, PrepareSession answers 630004 at once. It makes no Handle call and starts
// no timer, yet the callback stays pending.
TEST_F(SessionFlowTest, NoOpenUserIdAnswers630004AndAsksNothing) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  EXPECT_EQ(log.calls, (Calls{{630004, ""}}));
  EXPECT_TRUE(host_control::HandleCalls().empty());
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
  EXPECT_TRUE(instance.has_pending_session_callback());
}

// Timeline: the first request starts a 3000 ms timer. At 2000 ms a second PrepareSession destroys
// the first callback, asks the host again and restarts the timer, so the timeout comes at 2000 +
// 3000 = 5000 ms.
TEST_F(SessionFlowTest, SecondPrepareSessionDropsTheFirstAndRestartsTheTimerFromZero) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  // The first callback captures this shared_ptr, so the weak_ptr below can observe that callback's
  // destruction.
  auto first_alive = std::make_shared<int>(0);
  int first_calls = 0;
  instance.PrepareSession(std::make_unique<KelvoSDKInstance::SessionCallback>(
      [first_alive, &first_calls](int, std::string) { ++first_calls; }));
  EXPECT_EQ(nrtimer_control::Advance(2000), 0u);

  SessionLog second;
  std::weak_ptr<int> watch = first_alive;
  first_alive.reset();
  instance.PrepareSession(second.Callback());
  EXPECT_TRUE(watch.expired()) << "the first callback is destroyed";
  EXPECT_EQ(HandleCodes(), (std::vector<int>{2, 2}));
  EXPECT_EQ(nrtimer_control::PendingCount(), 1u);

  // 2999 ms after the restart nothing fires. One more millisecond reaches 3000, and only the
  // second callback gets code 4.
  EXPECT_EQ(nrtimer_control::Advance(2999), 0u);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_EQ(nrtimer_control::Advance(1), 1u);
  EXPECT_EQ(second.calls, (Calls{{4, ""}}));
  EXPECT_EQ(first_calls, 0);
}

// A timeout answers 4 but leaves the callback pending. A key arriving later through the fetch
// still answers 0 to the same callback.
TEST_F(SessionFlowTest, TimeoutGivesFourThenTheLateKeyGivesZero) {
  AnswerAuthCodes();
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  nrtimer_control::Advance(3000);
  EXPECT_EQ(log.calls, (Calls{{4, ""}}));
  EXPECT_TRUE(instance.has_pending_session_callback()) << "4 does not end the wait";

  PostSignature();  // the key arrives through the fetch and 560403
  EXPECT_EQ(log.calls, (Calls{{4, ""}, {0, ""}}));
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u) << "a successful fetch does not restart the timer";
}

TEST_F(SessionFlowTest, KeyAnsweringTheSessionKeyRequestStopsTheTimer) {
  // A host that keeps the key answers request 2 itself.
  host_control::SetHandleObserver([](int code, const Variant*) {
    // The host answers request 2 with 560403 inside the Handle call. PrepareSession therefore
    // completes before returning and leaves no timer pending.
    if (code == 2) PostSessionKey(HostSessionKey());
  });
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  EXPECT_EQ(log.calls, (Calls{{0, ""}}));
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
  nrtimer_control::Advance(3000);
  EXPECT_EQ(log.calls, (Calls{{0, ""}})) << "no stale timeout after the key";
  EXPECT_FALSE(instance.has_pending_session_callback());
}

TEST_F(SessionFlowTest, KeyFromTheUserNotifyNeverMakesTheSessionReady) {
  // The client is never told of the user notify's desktop key, so it could
  // not send: the session is ready only once the client holds a key.
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  // The desktop key travels in the user notify, and nothing hands it to the client.
  PostUserWithDesktopKey(kOpenUserId, HostSessionKey());
  SessionLog before;
  instance.PrepareSession(before.Callback());
  EXPECT_TRUE(before.calls.empty());
  EXPECT_EQ(HandleCodes(), (std::vector<int>{2})) << "not initialised yet";

  PostSignature();  // nobody answers the auth code here
  SessionLog after;
  instance.PrepareSession(after.Callback());
  EXPECT_TRUE(after.calls.empty()) << "the client holds no key yet";
  EXPECT_EQ(HandleCodes().back(), 2) << "the host is asked for the key again";

  // Only once SetSessionKey gives the client its key does PrepareSession answer 0. The replaced
  // earlier callbacks stay uncalled.
  instance.SetSessionKey(HostSessionKey());
  SessionLog ready;
  instance.PrepareSession(ready.Callback());
  EXPECT_EQ(ready.calls, (Calls{{0, ""}}));
  EXPECT_TRUE(before.calls.empty());
}

TEST_F(SessionFlowTest, LaunchingTheMessengerAnswers48004ThenTheHandshakeCompletes) {
  AnswerAuthCodes();
  // With the simulator stopped and the URL scheme registered, the client cannot reach the
  // messenger and starts it through the scheme.
  simulator_->Stop();
  messenger_sim::MessengerRunner messenger;
  ASSERT_TRUE(messenger.RegisterScheme());
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  ASSERT_EQ(nrtimer_control::PendingCount(), 1u);

  PostSignature();  // the messenger is not running: the client launches it
  ASSERT_FALSE(log.calls.empty());
  // 48004 reaches the pending callback but does not end the wait: the later fetch answers 0 to
  // that same callback.
  EXPECT_EQ(log.calls[0], (Call{48004, ""}));
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u) << "the launch cancels the session timer";

  // The started messenger announces itself; the client asks again for the key code.
  EXPECT_TRUE(messenger_sim::PumpUntil([&] { return log.calls.size() >= 2; }));
  EXPECT_EQ(log.calls, (Calls{{48004, ""}, {0, ""}}));
  EXPECT_EQ(HandleCodes(), (std::vector<int>{2, 1}));
}

TEST_F(SessionFlowTest, FailedFetchPassesTheLow32BitsAndTheMessage) {
  // The error code is 2^32 + 5 = 4294967301. The callback's int receives its low 32 bits, 5.
  const std::int64_t code = (std::int64_t{1} << 32) + 5;
  simulator_->script().SetForCommand(
      "GET_KEYCODE", {messenger_sim::Action::kEnvelopeError, code, "no key code today"});
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  PostSignature();
  EXPECT_EQ(log.calls, (Calls{{5, "no key code today"}}));
  EXPECT_EQ(HandleCodes(), (std::vector<int>{2})) << "no auth-code request after a failure";
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u) << "the fetch cancels the timer";
  EXPECT_TRUE(instance.has_pending_session_callback());
}

// Only timer id 1 is handled. OnTimer(2), on the instance or its adapter, returns kNotImpl, and a
// real timer with id 2 fires without reaching the session. OnTimer(1) through the adapter answers
// 4 at once.
TEST_F(SessionFlowTest, OnlyTimerIdOneReachesTheSession) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  EXPECT_EQ(instance.OnTimer(2), kNotImpl);
  EXPECT_EQ(instance.timer_callback()->OnTimer(2), kNotImpl);
  NRTimer::SetTimeout(10, instance.timer_callback(), 2);
  EXPECT_EQ(nrtimer_control::Advance(10), 1u);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(instance.timer_callback()->OnTimer(1), S_OK);
  EXPECT_EQ(log.calls, (Calls{{4, ""}}));
}

TEST_F(SessionFlowTest, SessionKeyNotifyWithNothingPendingChangesNothing) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  // The signature post triggers the fetch and Handle code 1, which nobody answers. A 560403 with
  // nothing pending is then ignored entirely.
  PostSignature();  // the auth-code request goes unanswered
  PostSessionKey(HostSessionKey());

  // The client was not told: it still has no session key.
  std::int64_t status = 0;
  instance.SelectContact([&](kvapi::Status s, const std::vector<kvapi::ContactNode>&) {
    status = s.error_code;
  });
  EXPECT_EQ(status, 630001);
  // Nor was session_key_ set: PrepareSession still asks the host.
  SessionLog log;
  instance.PrepareSession(log.Callback());
  EXPECT_TRUE(log.calls.empty());
  // Code 1 came from the fetch. Code 2 follows because PrepareSession still has no key to answer
  // with.
  EXPECT_EQ(HandleCodes(), (std::vector<int>{1, 2}));
}

TEST_F(SessionFlowTest, HostSetSessionKeyNeverAnswersThePendingCallback) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  // A key set by the host answers and cancels nothing: the timer still fires 4 at 3000 ms.
  instance.SetSessionKey(HostSessionKey());
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(nrtimer_control::PendingCount(), 1u) << "the timer is not touched";
  nrtimer_control::Advance(3000);
  EXPECT_EQ(log.calls, (Calls{{4, ""}}));
}

TEST_F(SessionFlowTest, EmptyOrNullCallbackDropsThePendingOneAndStartsNothing) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  // A null pointer and a pointer to an empty std::function both count as no callback. The pending
  // one is dropped, nothing new is asked or timed, and neither the timeout nor a later key reaches
  // the dropped log.
  for (bool null_pointer : {true, false}) {
    SCOPED_TRACE(null_pointer ? "null pointer" : "empty function");
    // Host and timer are reset each round so Handle codes and the pending count start empty, while
    // the instance keeps its app id and user.
    host_control::Reset();
    nrtimer_control::Reset();
    nrtimer_control::UseManualClock(true);
    SessionLog log;
    instance.PrepareSession(log.Callback());
    ASSERT_EQ(nrtimer_control::PendingCount(), 1u);
    instance.PrepareSession(null_pointer ? nullptr
                                         : std::make_unique<KelvoSDKInstance::SessionCallback>());
    EXPECT_FALSE(instance.has_pending_session_callback());
    EXPECT_EQ(HandleCodes(), (std::vector<int>{2})) << "no second request";
    EXPECT_EQ(nrtimer_control::PendingCount(), 1u) << "the running timer is left alone";
    nrtimer_control::Advance(3000);
    PostSessionKey(HostSessionKey());
    EXPECT_TRUE(log.calls.empty());
  }
}

TEST_F(SessionFlowTest, CallbackMayReplaceItselfFromInside) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog replacement;
  std::string seen_after_replace;
  // The first callback installs a successor on its timeout, then keeps using
  // its own captured state: it must still be alive.
  const std::string own_state = "state of the first callback";
  instance.PrepareSession(std::make_unique<KelvoSDKInstance::SessionCallback>(
      [&instance, &replacement, &seen_after_replace, own_state](int code, std::string) {
        // Only the timeout code 4 triggers the replacement.
        if (code != 4) return;
        instance.PrepareSession(replacement.Callback());
        seen_after_replace = own_state;
      }));
  nrtimer_control::Advance(3000);
  EXPECT_EQ(seen_after_replace, own_state);
  EXPECT_TRUE(replacement.calls.empty()) << "the successor waits for its own outcome";
  // The successor makes its own code-2 request and runs its own timer, and the later key answers
  // it with 0.
  EXPECT_EQ(HandleCodes(), (std::vector<int>{2, 2}));
  EXPECT_EQ(nrtimer_control::PendingCount(), 1u) << "the successor's timer runs";
  PostSessionKey(HostSessionKey());
  EXPECT_EQ(replacement.calls, (Calls{{0, ""}}));
}

TEST_F(SessionFlowTest, SuccessorInstalledByTheAnsweredCallbackStaysPending) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  // The signature comes before PrepareSession, so the client is configured but holds no key until
  // 560403 arrives.
  PostSignature();
  SessionLog successor;
  instance.PrepareSession(std::make_unique<KelvoSDKInstance::SessionCallback>(
      [&](int code, std::string) {
        // On 0 the callback installs a successor while it is itself being answered.
        if (code == 0) instance.PrepareSession(successor.Callback());
      }));
  PostSessionKey(HostSessionKey());
  // Key and configuration are there: the successor was answered at once, and
  // 560403's end-of-life applies to the answered callback only.
  EXPECT_EQ(successor.calls, (Calls{{0, ""}}));
  EXPECT_TRUE(instance.has_pending_session_callback());
}

TEST_F(SessionFlowTest, ThrowingCallbackIsContained) {
  KelvoSDKInstance& instance = MakeInstance();
  // With no app id or user, the callback is answered at once and throws. The exception is
  // contained and logged at level 3, and the callback stays pending.
  instance.PrepareSession(std::make_unique<KelvoSDKInstance::SessionCallback>(
      [](int, std::string) { throw std::runtime_error("host failure"); }));
  EXPECT_TRUE(instance.has_pending_session_callback());
  bool logged = false;
  for (const auto& line : host_control::LogLines()) logged |= line.level == 3;
  EXPECT_TRUE(logged);
}

TEST_F(SessionFlowTest, BadNotificationsHaveDefinedOutcomes) {
  KelvoSDKInstance& instance = MakeInstance();
  PostAppId();
  PostUser();
  SessionLog log;
  instance.PrepareSession(log.Callback());
  // Null maps: nothing happens, not even for 560403 with a callback pending.
  for (int id : {560400, 560401, 560402, 560403}) host_control::PostViewModelNotify(id, nullptr);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(HandleCodes(), (std::vector<int>{2}));

  // A user notify whose id is not a text clears the id: the next
  // PrepareSession answers 630004.
  Variant wrong_type(base::variant::VariantType::kMap);
  // A number where text is expected.
  wrong_type["kelvo_open_userid"] = Variant(12345);
  host_control::PostViewModelNotify(560401, &wrong_type);
  SessionLog no_user;
  instance.PrepareSession(no_user.Callback());
  EXPECT_EQ(no_user.calls, (Calls{{630004, ""}}));

  // A signature notify without keys still configures the client (empty
  // values, timestamp 0) and marks the instance initialised.
  const Variant empty(base::variant::VariantType::kMap);
  const std::size_t requests = simulator_->requests_received();
  host_control::PostViewModelNotify(560402, &empty);
  EXPECT_EQ(simulator_->requests_received(), requests + 1) << "GET_KEYCODE was sent";
}

TEST_F(SessionFlowTest, AdapterOutlivingItsOwnerAnswersUnexpected) {
  KelvoSDKInstance& instance = MakeInstance();
  INRTimerCallback* adapter = instance.timer_callback();
  // The extra reference keeps the adapter alive past its owner. After the reset OnTimer returns
  // kUnexpected, and the final Release drops the count to 0.
  adapter->AddRef();
  void* as_unknown = nullptr;
  // QueryInterface for IID_IUnknown returns the adapter's own pointer and adds a reference, which
  // the next Release balances.
  ASSERT_EQ(adapter->QueryInterface(IID_IUnknown, &as_unknown), S_OK);
  EXPECT_EQ(as_unknown, static_cast<void*>(adapter));
  adapter->Release();
  instance_.reset();
  EXPECT_EQ(adapter->OnTimer(1), kUnexpected);
  EXPECT_EQ(adapter->Release(), 0u);
}

TEST_F(SessionFlowTest, ConstructionSubscribesAndDestructionDetaches) {
  MakeInstance();
  instance_.reset();
  const auto calls = host_control::ViewModelCalls();
  // Seven calls in order: four SubscribeNotify for 560400 to 560403 and CompleteSubscribe, then
  // ClearNotify and DetachViewModel on destruction, leaving no subscriber.
  ASSERT_EQ(calls.size(), 7u);
  const int ids[] = {560400, 560401, 560402, 560403};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].kind, host_control::ViewModelCall::kSubscribeNotify);
    EXPECT_EQ(calls[i].arg, ids[i]);
  }
  EXPECT_EQ(calls[4].kind, host_control::ViewModelCall::kCompleteSubscribe);
  EXPECT_EQ(calls[5].kind, host_control::ViewModelCall::kClearNotify);
  EXPECT_EQ(calls[6].kind, host_control::ViewModelCall::kDetachViewModel);
  EXPECT_EQ(host_control::ViewModelSubscriberCount(560403), 0);
}

TEST_F(SessionFlowTest, HostWithoutViewModelStillServes) {
  // Without a view model nothing is subscribed, so the posted user is lost and PrepareSession
  // answers 630004. A key given directly still lets selections succeed, with no Handle call.
  host_control::SetViewModelPresent(false);
  KelvoSDKInstance& instance = MakeInstance();
  EXPECT_TRUE(host_control::ViewModelCalls().empty());
  PostUser();  // reaches nobody
  SessionLog log;
  instance.PrepareSession(log.Callback());
  EXPECT_EQ(log.calls, (Calls{{630004, ""}}));

  const std::string key = "0123456789abcdef0123456789abcdef";
  // The simulator is told to accept this key, since no auth exchange produced it.
  simulator_->TrustSessionKey(key);
  instance.SetSessionKey(key);
  kvapi::KVKSelectPrivilegedContactResp response;
  response.error_code = -1;
  instance.SelectPrivilegedContant({"ou-bob"}, [&](kvapi::KVKSelectPrivilegedContactResp& r) {
    response = r;
  }, 0);
  EXPECT_EQ(response.error_code, 0);
  EXPECT_EQ(response.open_user_id_list, simulator_->directory().OpenUserIds());
  EXPECT_TRUE(host_control::HandleCalls().empty());
}

}  // namespace
}  // namespace bridge_test
