// The KVLink stand-in itself: what it records and when it refuses to deliver.

#include <gtest/gtest.h>

#include <string>

#include "kvlink/ikvlink_sdk.h"
#include "kvlink/kvlink_control.h"

namespace {

using kvlink_standin::LinkOp;

// Registered as the global callback in the Init param, so the count shows how many deliveries
// reached it.
int g_global_calls = 0;
void CountGlobal(int, const char*) { ++g_global_calls; }

TEST(KVLinkStandin, InitCopiesTheParamDuringTheCall) {
  kvlink_standin::Reset();
  kvlink_standin::SetInitResult(9);
  std::wstring first = L"first";
  std::wstring log = L"log";
  const KVLinkInitParam param{first.c_str(), log.c_str(), nullptr, 144, &CountGlobal};
  EXPECT_EQ(GetSDKInstance()->Init(&param), 9);
  first.assign(L"overwritten");
  log.clear();

  const auto calls = kvlink_standin::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, LinkOp::kInit);
  EXPECT_EQ(calls[0].first_text, std::wstring(L"first"));
  EXPECT_EQ(calls[0].log_path, std::wstring(L"log"));
  EXPECT_FALSE(calls[0].third_text.has_value()) << "a null text is recorded as absent";
  EXPECT_EQ(calls[0].dpi, 144);

  // Init registered CountGlobal, so each DeliverGlobal reaches it and returns true, with no limit
  // on repeats.
  g_global_calls = 0;
  EXPECT_TRUE(kvlink_standin::DeliverGlobal(1, "x"));
  EXPECT_TRUE(kvlink_standin::DeliverGlobal(2, "y"));
  EXPECT_EQ(g_global_calls, 2) << "deliverable any number of times";
}

// After Reset no callbacks are registered, so every Deliver function returns false, and a
// GetWindow given a null callback still leaves nothing deliverable.
TEST(KVLinkStandin, ReturnsTheSameObjectAndRefusesDeliveriesWithoutACallback) {
  kvlink_standin::Reset();
  EXPECT_EQ(GetSDKInstance(), GetSDKInstance());
  EXPECT_FALSE(kvlink_standin::DeliverGlobal(1, ""));
  EXPECT_FALSE(kvlink_standin::DeliverLogin(0, ""));
  EXPECT_FALSE(kvlink_standin::DeliverGetWindow(0, "", 1));
  EXPECT_FALSE(kvlink_standin::DeliverDocCode(1, 2, 3, 4));
  EXPECT_FALSE(kvlink_standin::DeliverUserInfoViews(0, 0, "", 0, 0));
  GetSDKInstance()->GetWindow(1, 2, 3, 4, nullptr, nullptr);
  EXPECT_FALSE(kvlink_standin::DeliverGetWindow(0, "", 1)) << "a null callback is not called";
  EXPECT_EQ(kvlink_standin::UserInfoViewsRequestCount(), 0u);
}

}  // namespace
