// The host failing under the bridges: no view model, no link channel (also
// while a bridge is torn down), link SDK results arriving after the link
// bridge is gone, and the host's log level changing while work is in flight.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "kelvo_sdk/host_bridge/host_ids.h"
#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"
#include "kelvo_sdk/kvlink/kvlink_sdk_impl.h"
#include "kvlink/kvlink_control.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace reliability {
namespace {

namespace ids = kelvo::host_ids;
using base::variant::Variant;
using base::variant::VariantType;
using kvlink_standin::LinkOp;

Variant TextMap(const char* key, const std::string& value) {
  Variant map(VariantType::kMap);
  map[key] = Variant(value);
  return map;
}

std::size_t CallsOf(LinkOp op) {
  std::size_t count = 0;
  for (const auto& call : kvlink_standin::Calls()) count += call.op == op ? 1 : 0;
  return count;
}

// "level|function|message" of every captured line.
std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  for (const auto& line : host_control::LogLines()) {
    lines.push_back(std::to_string(line.level) + "|" + line.function + "|" + line.message);
  }
  return lines;
}

class HostFault : public ::testing::Test {
 protected:
  void SetUp() override {
    host_control::Reset();
    host_control::SetLogLevel(6);
    kvlink_standin::Reset();
    nrtimer_control::Reset();
    nrtimer_control::UseManualClock(true);
  }

  void TearDown() override {
    host_control::SetLinkChannelPresent(true);
    host_control::SetViewModelPresent(true);
    KVLinkSdkImpl::RouteResultsForTesting(nullptr);
    kvlink_standin::SetCallHook(nullptr);
    kvlink_standin::Reset();
    nrtimer_control::Reset();
    host_control::Reset();
  }
};

TEST_F(HostFault, WithoutAViewModelTheSessionWaitEndsInATimeout) {
  host_control::SetViewModelPresent(false);
  KelvoSDKInstance instance;
  for (int id = ids::kAppIdNotify; id <= ids::kSessionKeyNotify; ++id) {
    EXPECT_EQ(host_control::ViewModelSubscriberCount(id), 0) << id;
  }
  const Variant user = TextMap("kelvo_open_userid", "ou-host");
  EXPECT_EQ(host_control::PostViewModelNotify(ids::kUserNotify, &user), 0) << "nobody can hear the host";
  instance.OnUserNotify(&user);  // the identity reaches the module some other way

  std::vector<int> codes;
  instance.PrepareSession(std::make_unique<KelvoSDKInstance::SessionCallback>(
      [&codes](int code, std::string) { codes.push_back(code); }));
  EXPECT_TRUE(host_control::HandleCalls().empty()) << "no view model to ask for a key";
  nrtimer_control::Advance(ids::kSessionTimeoutMs - 1);
  EXPECT_TRUE(codes.empty());
  nrtimer_control::Advance(1);
  EXPECT_EQ(codes, std::vector<int>{ids::kSessionTimeout});

  // A view model that appears later is not picked up: the module takes it once.
  host_control::SetViewModelPresent(true);
  EXPECT_EQ(host_control::PostViewModelNotify(ids::kUserNotify, &user), 0);
}

TEST_F(HostFault, WithoutALinkChannelTheLinkBridgeStillServesItsCalls) {
  host_control::SetLinkChannelPresent(false);
  KVLinkSdkImpl bridge;
  KVLinkSdkImpl::RouteResultsForTesting(&bridge);
  EXPECT_TRUE(host_control::LinkSubscriptions().empty());

  std::vector<KVLinkWindowValue> windows;
  bridge.GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback([&](KVLinkWindowValue w) { windows.push_back(w); }));
  ASSERT_TRUE(kvlink_standin::DeliverGetWindow(0, "", 42));
  EXPECT_EQ(windows, std::vector<KVLinkWindowValue>{42});

  // Results that would be posted as notifications have nowhere to go.
  const Variant code = TextMap("sdk_code", "sdk-code-123");
  bridge.OnEventSdkCodeUpdateEvent(&code);
  bridge.OnEventSdkInitEvent(nullptr);
  ASSERT_TRUE(kvlink_standin::DeliverLogin(0, ""));
  ASSERT_TRUE(kvlink_standin::DeliverGlobal(3, "failed"));
  EXPECT_TRUE(host_control::LinkNotifications().empty());
  host_control::SetLinkChannelPresent(true);
  EXPECT_TRUE(host_control::LinkNotifications().empty());
}

// A bridge torn down while the host has withdrawn its link channel cannot
// withdraw its subscriptions; when the channel comes back, its events must
// not reach the destroyed bridge (found by link_events_fuzzer).
TEST_F(HostFault, EventsAfterABridgeDiedWithoutItsChannelReachNothing) {
  {
    KVLinkSdkImpl bridge;
    ASSERT_EQ(host_control::LinkSubscriptions().size(), 4u);
    host_control::SetLinkChannelPresent(false);
  }
  host_control::SetLinkChannelPresent(true);
  const Variant code = TextMap("sdk_code", "sdk-code-123");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &code);
  const Variant ticket = TextMap("ticket", "tk-after-death");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &ticket);
  EXPECT_EQ(CallsOf(LinkOp::kLogin), 0u);
}

TEST_F(HostFault, LinkResultsAfterTheBridgeIsGoneAreDroppedAndItsCallbacksFreed) {
  auto bridge = std::make_unique<KVLinkSdkImpl>();
  KVLinkSdkImpl::RouteResultsForTesting(bridge.get());
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkInit, nullptr);  // gives the SDK its global callback
  const Variant ticket = TextMap("ticket", "tk-0001");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &ticket);
  const Variant code = TextMap("sdk_code", "sdk-code-123");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &code);

  int calls = 0;
  auto token = std::make_shared<int>(0);
  bridge->GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback([&calls, token](KVLinkWindowValue) { ++calls; }));
  bridge->GetDocCode(1, 2, 3, new KVLinkSdk::GetDocCodeCallback(
                                  [&calls, token](KVLinkDocCodeValue, KVLinkDocCodeValue, KVLinkDocCodeValue,
                                                  KVLinkDocCodeValue) { ++calls; }));
  for (int i = 0; i < 3; ++i) {
    bridge->GetUserInfoViews(1, 1001, 0, 0, 0,
                             new KVLinkSdk::UserInfoViewsCallback(
                                 [&calls, token](int, const char*, KVLinkViewValue, KVLinkViewValue) { ++calls; }));
  }
  ASSERT_EQ(kvlink_standin::UserInfoViewsRequestCount(), 3u);
  const std::size_t notifications = host_control::LinkNotifications().size();
  EXPECT_EQ(token.use_count(), 6);

  bridge.reset();
  EXPECT_EQ(token.use_count(), 1) << "the bridge freed the callbacks it held";
  EXPECT_TRUE(kvlink_standin::DeliverGetWindow(0, "", 7));
  EXPECT_TRUE(kvlink_standin::DeliverDocCode(1, 2, 3, 4));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(kvlink_standin::DeliverUserInfoViews(i, 0, "", 1, 2));
  EXPECT_TRUE(kvlink_standin::DeliverLogin(0, ""));
  EXPECT_TRUE(kvlink_standin::DeliverGlobal(5, "late"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(host_control::LinkNotifications().size(), notifications) << "nothing posted for a dead bridge";
}

TEST_F(HostFault, TheLogLevelChangingMidFlightTakesEffectAtTheNextLine) {
  KVLinkSdkImpl bridge;
  KVLinkSdkImpl::RouteResultsForTesting(&bridge);
  // The host turns its log off while the SDK is logging in, and the SDK
  // answers inside the call: the start is logged, the end is not.
  kvlink_standin::SetCallHook([](const kvlink_standin::LinkCall& call) {
    if (call.op != LinkOp::kLogin) return;
    host_control::SetLogLevel(0);
    kvlink_standin::DeliverLogin(0, "");
  });
  const Variant code = TextMap("sdk_code", "sdk-code-987654");
  const int asked_before = host_control::GetLogLevelCalls();
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &code);
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         "6|KVLinkSdkImpl::OnEventSdkCodeUpdateEvent|sdk login start: sdk_code: <redacted:15 bytes>"});
  EXPECT_EQ(host_control::GetLogLevelCalls() - asked_before, 2) << "one question per line, suppressed or not";
  EXPECT_EQ(host_control::LinkNotifications().size(), 1u) << "the result itself still reaches the host";

  // At level 3 only the complaint passes; the host raises its level from
  // inside its own print function, and the very next line obeys.
  host_control::ClearLogLines();
  host_control::SetLogLevel(3);
  host_control::SetLogObserver([](const host_control::LogLine&) { host_control::SetLogLevel(6); });
  const Variant no_ticket = TextMap("other", "x");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &no_ticket);
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &no_ticket);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "3|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|param no ticket");
  EXPECT_EQ(lines[1].rfind("6|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|ticket update: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "3|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|param no ticket");
  for (const auto& line : Lines()) EXPECT_EQ(line.find("sdk-code-987654"), std::string::npos) << line;
}

TEST_F(HostFault, TheHostBridgeHonoursALogLevelLoweredWhileTheSessionWaits) {
  KelvoSDKInstance instance;
  const Variant user = TextMap("kelvo_open_userid", "ou-host");
  host_control::PostViewModelNotify(ids::kUserNotify, &user);
  // The host, asked for a session key, turns its log off instead of answering.
  host_control::SetHandleObserver([](int, const Variant*) { host_control::SetLogLevel(0); });
  std::vector<int> codes;
  instance.PrepareSession(std::make_unique<KelvoSDKInstance::SessionCallback>(
      [&codes](int code, std::string) { codes.push_back(code); }));
  host_control::ClearLogLines();
  const int asked_before = host_control::GetLogLevelCalls();
  nrtimer_control::Advance(ids::kSessionTimeoutMs);
  EXPECT_EQ(codes, std::vector<int>{ids::kSessionTimeout});
  EXPECT_TRUE(Lines().empty()) << "the timeout line was suppressed";
  EXPECT_EQ(host_control::GetLogLevelCalls() - asked_before, 1);
  host_control::SetHandleObserver(nullptr);
}

}  // namespace
}  // namespace reliability
