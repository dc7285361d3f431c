// The process-wide bridge: one instance, one set of subscriptions, and SDK
// results that arrive after it was destroyed when the process ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "kelvo_sdk/kvlink/kvlink_sdk_impl.h"
#include "kelvo_sdk/kvlink_sdk.h"
#include "kvlink/kvlink_control.h"
#include "quorvin_standin/host_control.h"

namespace {

// Set only at the end of the last test, so the exit-time destructor delivers late results only
// after requests were left pending; the other flag is set by any of the three pending-request
// lambdas if it ever runs.
bool g_late_result_armed = false;
bool g_callback_ran_after_destruction = false;

// Built before main, so destroyed after the function-local static bridge:
// it plays the SDK answering after the bridge's destruction at unload.
struct LateResultsAtExit {
  ~LateResultsAtExit() {
    if (!g_late_result_armed) return;
    kvlink_standin::DeliverGetWindow(0, "", 1);
    kvlink_standin::DeliverDocCode(1, 2, 3, 4);
    kvlink_standin::DeliverUserInfoViews(0, 0, "late", 1, 2);
    kvlink_standin::DeliverLogin(0, "late");
    kvlink_standin::DeliverGlobal(3, "late");
    // std::_Exit ends the process with status 3 without running further static destructors or
    // atexit handlers; since the tests have already finished, the exit status is the only place
    // this failure can show.
    if (g_callback_ran_after_destruction) {
      std::fputs("a host callback ran after the bridge was destroyed\n", stderr);
      std::_Exit(3);
    }
  }
} g_late_results_at_exit;

TEST(LinkBridgeInstance, TheFactoryHandsOutOneInstanceSubscribedOnce) {
  host_control::Reset();
  kvlink_standin::Reset();

  KVLinkSdk* first = GetKVLinkSdkInstance();
  KVLinkSdk* second = GetKVLinkSdkInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, static_cast<KVLinkSdk*>(KVLinkSdkImpl::GetInstance()));

  // The owner is recorded as the instance address widened to a 64-bit integer, so the expected
  // value is built the same way: pointer to intptr_t, then to int64_t.
  const auto owner = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(KVLinkSdkImpl::GetInstance()));
  const auto subscriptions = host_control::LinkSubscriptions();
  ASSERT_EQ(subscriptions.size(), 4u);
  for (int id = 0; id < 4; ++id) {
    EXPECT_EQ(subscriptions[id].id, id);
    EXPECT_EQ(subscriptions[id].owner, owner);
  }
}

TEST(LinkBridgeInstance, SdkResultsReachTheProcessWideInstance) {
  kvlink_standin::Reset();
  KVLinkSdk* bridge = GetKVLinkSdkInstance();
  std::vector<KVLinkWindowValue> windows;
  bridge->GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback([&windows](KVLinkWindowValue w) { windows.push_back(w); }));
  kvlink_standin::DeliverGetWindow(0, "", 8);
  EXPECT_EQ(windows, std::vector<KVLinkWindowValue>{8});
}

TEST(LinkBridgeInstance, RequestsLeftPendingAtExitAreNotAnsweredAfterDestruction) {
  kvlink_standin::Reset();
  KVLinkSdk* bridge = GetKVLinkSdkInstance();
  base::variant::Variant ticket(base::variant::VariantType::kMap);
  ticket["ticket"] = base::variant::Variant("tk");
  ASSERT_EQ(host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &ticket), 1);
  ASSERT_EQ(host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkInit, nullptr), 1);
  bridge->GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback([](KVLinkWindowValue) {
                      g_callback_ran_after_destruction = true;
                    }));
  bridge->GetDocCode(1, 2, 3, new KVLinkSdk::GetDocCodeCallback([](KVLinkDocCodeValue, KVLinkDocCodeValue,
                                                                   KVLinkDocCodeValue, KVLinkDocCodeValue) {
                       g_callback_ran_after_destruction = true;
                     }));
  bridge->GetUserInfoViews(1, 2, 3, 4, 5,
                           new KVLinkSdk::UserInfoViewsCallback([](int, const char*, KVLinkViewValue, KVLinkViewValue) {
                             g_callback_ran_after_destruction = true;
                           }));
  // The views request depends on the ticket posted above; a count of 1 shows it reached the SDK
  // instead of being turned away for an empty ticket.
  ASSERT_EQ(kvlink_standin::UserInfoViewsRequestCount(), 1u);
  // The results come after main, from g_late_results_at_exit's destructor.
  g_late_result_armed = true;
}

}  // namespace
