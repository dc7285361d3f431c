// A host linked against the library (its import library on Windows): the
// factories hand out the process-wide instances, one set of link-channel
// subscriptions however often the link face is asked for.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "kelvo_sdk/kelvo_sdk.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "kelvo_sdk/kvlink_sdk.h"
#include "quorvin_standin/host_control.h"

namespace {

TEST(LinkedHost, FactoriesHandOutOneInstanceEach) {
  KelvoSdk* bridge = GetKelvoSdkInstance();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge, GetKelvoSdkInstance());

  // Counting before the first GetKVLinkSdkInstance call lets the test see that creating the link
  // face adds exactly four subscriptions and the second call adds none; the ids across all
  // subscriptions must then be exactly 0 to 3.
  const auto subscriptions_before = host_control::LinkSubscriptions().size();
  KVLinkSdk* link = GetKVLinkSdkInstance();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link, GetKVLinkSdkInstance());

  const auto subscriptions = host_control::LinkSubscriptions();
  EXPECT_EQ(subscriptions.size(), subscriptions_before + 4);
  std::set<int> ids;
  for (const auto& subscription : subscriptions) ids.insert(subscription.id);
  EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3}));

  // Each call returns its own shared_ptr, so the two factories are compared by raw pointer to
  // prove that they share one wrapper.
  auto wrapper = GetClientWrapperInstance();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper.get(), KVClinetWrapper::SharedInstance().get());
  EXPECT_EQ(wrapper.get(), GetClientWrapperInstance().get());
}

TEST(LinkedHost, UnsupportedChatCommandsOnlyLog) {
  host_control::SetLogLevel(6);
  // Clearing the captured lines first makes the count exact: each of the two chat commands must
  // write one line, at level 1, naming its own function.
  host_control::ClearLogLines();
  GetKelvoSdkInstance()->CreateChatWithMsg(0, 0);
  GetKelvoSdkInstance()->OpenExistedChatWithMsg(1, 2);
  const auto lines = host_control::LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].function, "KelvoSDKInstance::CreateChatWithMsg");
  EXPECT_EQ(lines[1].function, "KelvoSDKInstance::OpenExistedChatWithMsg");
  for (const auto& line : lines) {
    EXPECT_EQ(line.message, "zib not support");
    EXPECT_EQ(line.level, 1);
  }
}

}  // namespace
