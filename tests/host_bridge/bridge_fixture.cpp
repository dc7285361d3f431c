/*
 * Helpers that drive a KelvoSDKInstance from the host's side. Each Post function wraps its values
 * in a map and posts it as a view-model notify with a fixed id. BridgeTest resets the host, timer
 * and client state and starts a simulator for every test. It then runs the handshake in the order
 * the instance needs: app id, user, PrepareSession, signature.
 */
#include "bridge_fixture.h"

#include "messenger_sim/auth_service.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace bridge_test {

Variant TextMap(std::initializer_list<std::pair<const char*, std::string>> members) {
  Variant map(base::variant::VariantType::kMap);
  // Every value is stored as a text Variant under its key. Callers that need another type, such as
  // the timestamp in PostSignature, set it afterwards.
  for (const auto& member : members) map[member.first] = Variant(member.second);
  return map;
}

void PostAppId(const std::string& appid) {
  const Variant data = TextMap({{"kelvo_appid", appid}});
  host_control::PostViewModelNotify(560400, &data);
}

void PostUser(const std::string& open_userid) {
  const Variant data = TextMap({{"kelvo_open_userid", open_userid}});
  host_control::PostViewModelNotify(560401, &data);
}

void PostUserWithDesktopKey(const std::string& open_userid, const std::string& desktop_key) {
  const Variant data =
      TextMap({{"kelvo_open_userid", open_userid}, {"kelvo_session_key_desktop", desktop_key}});
  host_control::PostViewModelNotify(560401, &data);
}

void PostSignature() {
  Variant data = TextMap({{"noncestr", "nonce-1"}, {"signature", "sig-1"}});
  // The timestamp is a number, not text, so it is added after TextMap builds the map.
  data["timestamp"] = Variant(1700000000);
  host_control::PostViewModelNotify(560402, &data);
}

void PostSessionKey(const std::string& key) {
  const Variant data = TextMap({{"session_key", key}});
  host_control::PostViewModelNotify(560403, &data);
}

// This is the key for the fixture's default app id and user, the same values PostAppId and
// PostUser send when given no argument.
std::string HostSessionKey() { return messenger_sim::AuthService::SessionKeyFor(kAppId, kOpenUserId); }

std::unique_ptr<KelvoSDKInstance::SessionCallback> SessionLog::Callback() {
  return std::make_unique<KelvoSDKInstance::SessionCallback>(
      [this](int code, std::string message) { calls.push_back({code, std::move(message)}); });
}

std::vector<int> HandleCodes() {
  std::vector<int> codes;
  // Returns the Handle codes the host received, in the order they were made.
  for (const auto& call : host_control::HandleCalls()) codes.push_back(call.code);
  return codes;
}

void BridgeTest::SetUp() {
  host_control::Reset();
  nrtimer_control::Reset();
  nrtimer_control::UseManualClock(true);
  // The client is process-wide: start every test without a session key.
  KVClinetWrapper::SharedInstance()->SetSessionKey("");
  simulator_ = std::make_unique<messenger_sim::Simulator>();
  // A fatal assertion here skips the test body, so no test runs without a started simulator.
  ASSERT_TRUE(simulator_->Start());
}

void BridgeTest::TearDown() {
  // The instance is destroyed before the simulator, and before the timer service and host are
  // reset, so its teardown still finds them.
  instance_.reset();
  simulator_.reset();
  nrtimer_control::Reset();
  host_control::Reset();
}

void BridgeTest::AnswerAuthCodes() {
  host_control::SetHandleObserver([](int code, const Variant* data) {
    // Only Handle code 1 with data is answered. The key is derived from its auth_code member and
    // posted back as 560403 from inside the Handle call.
    if (code != 1 || !data) return;
    PostSessionKey(messenger_sim::AuthService::SessionKeyFor(data->GetCStr("auth_code")));
  });
}

KelvoSDKInstance& BridgeTest::MakeInstance() {
  instance_ = std::make_unique<KelvoSDKInstance>();
  return *instance_;
}

// The order matters. App id and user must be known before PrepareSession, which asks the host with
// code 2 and starts a timer. The signature post then configures the client, whose fetch leads to
// Handle code 1.
void BridgeTest::RunHandshake(SessionLog* log) {
  PostAppId();
  PostUser();
  instance_->PrepareSession(log->Callback());
  PostSignature();
}

}  // namespace bridge_test
