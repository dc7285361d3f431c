/*
 * Tests the link channel that the module service hands out through its context, using host_control
 * to reset state, switch the channel's presence, inject events and read back what the channel
 * recorded. Each test starts and ends with host_control::Reset. TearDown also drops both test
 * owners' subscriptions first, because Reset leaves live subscriptions in place. Events travel two
 * ways: PostEvent from the code under test is recorded as a notification, while
 * host_control::PostLinkEvent delivers to subscribers and returns how many handlers ran.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/module/module_service.h"
#include "quorvin_standin/host_control.h"

using base::variant::Variant;
using base::variant::VariantType;

namespace {

// Looks the channel up again on each call, so a test sees presence changes made through
// host_control; the default id is the link channel's.
framework::IChannel* GetChannel(int id = host_control::kLinkChannelId) {
  return framework::module::GetModuleService()->GetContext()->GetChannel(id);
}

class LinkChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { host_control::Reset(); }
  void TearDown() override {
    if (auto* channel = GetChannel()) {
      // Needed because Reset keeps subscriptions, so handlers left by one test would otherwise
      // still receive events in the next.
      channel->UnsubscribeAll(kOwnerA);
      channel->UnsubscribeAll(kOwnerB);
    }
    host_control::Reset();
  }
  static constexpr std::int64_t kOwnerA = 0x1111;
  static constexpr std::int64_t kOwnerB = 0x2222;
};

TEST_F(LinkChannelTest, OnlyChannel33ExistsAndItCanBeMadeAbsent) {
  EXPECT_NE(GetChannel(), nullptr);
  EXPECT_EQ(GetChannel(34), nullptr);
  host_control::SetLinkChannelPresent(false);
  EXPECT_EQ(GetChannel(), nullptr);
}

TEST_F(LinkChannelTest, PostEventIsRecordedWithACopyAndItsThirdArgument) {
  std::vector<int> observed;
  host_control::SetLinkObserver([&](int id, const Variant*) { observed.push_back(id); });
  {
    Variant data(VariantType::kMap);
    data["code"] = Variant(100);
    // data is destroyed at the end of this block, so the later check that notes[0] still reads 100
    // shows the record holds its own copy.
    GetChannel()->PostEvent(0, &data, 0);
  }
  GetChannel()->PostEvent(1, nullptr, 3);
  const auto notes = host_control::LinkNotifications();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].id, 0);
  EXPECT_TRUE(notes[0].has_data);
  EXPECT_EQ(notes[0].data.GetInt32("code"), 100);
  EXPECT_EQ(notes[1].id, 1);
  EXPECT_FALSE(notes[1].has_data);
  EXPECT_EQ(notes[1].flags, 3);
  EXPECT_EQ(observed, (std::vector<int>{0, 1}));
}

TEST_F(LinkChannelTest, SubscribersGetEventsAndTheirHandlersAreDeletedOnUnsubscribe) {
  auto sentinel = std::make_shared<int>(0);
  std::vector<std::string> seen;
  // The handler captures sentinel by value, which raises its use count to 2; the count falling
  // back to 1 after UnsubscribeAll shows the channel deleted the handler.
  GetChannel()->Subscribe(2, kOwnerA, new framework::ChannelHandler([&, sentinel](const Variant* data) {
    seen.push_back(std::string("A:") + (data ? data->GetCStr("ticket") : "null"));
  }));
  GetChannel()->Subscribe(2, kOwnerB, new framework::ChannelHandler([&](const Variant*) { seen.push_back("B"); }));
  GetChannel()->Subscribe(3, kOwnerA, nullptr);  // ignored
  EXPECT_EQ(sentinel.use_count(), 2);

  const auto subscriptions = host_control::LinkSubscriptions();
  ASSERT_EQ(subscriptions.size(), 2u);
  EXPECT_EQ(subscriptions[0].id, 2);
  EXPECT_EQ(subscriptions[0].owner, kOwnerA);

  Variant data(VariantType::kMap);
  data["ticket"] = Variant("t1");
  // Trace: both owners are on id 2, so each post returns 2 and appends A then B; id 3 got only a
  // null handler and returns 0; after owner A leaves only B runs, which gives the five entries
  // checked below.
  EXPECT_EQ(host_control::PostLinkEvent(2, &data), 2);
  EXPECT_EQ(host_control::PostLinkEvent(2, nullptr), 2);
  EXPECT_EQ(host_control::PostLinkEvent(3, &data), 0);

  GetChannel()->UnsubscribeAll(kOwnerA);
  EXPECT_EQ(sentinel.use_count(), 1);
  EXPECT_EQ(host_control::PostLinkEvent(2, &data), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"A:t1", "B", "A:null", "B", "B"}));
  EXPECT_EQ(host_control::UnsubscribeAllCalls(), (std::vector<std::int64_t>{kOwnerA}));
}

TEST_F(LinkChannelTest, AHandlerMayUnsubscribeItsOwnerWhileRunning) {
  int calls = 0;
  GetChannel()->Subscribe(1, kOwnerA, new framework::ChannelHandler([&](const Variant*) {
    ++calls;
    // Unsubscribing from inside the handler removes it during delivery; the second post then finds
    // no handler and returns 0.
    GetChannel()->UnsubscribeAll(kOwnerA);
  }));
  EXPECT_EQ(host_control::PostLinkEvent(1, nullptr), 1);
  EXPECT_EQ(host_control::PostLinkEvent(1, nullptr), 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(LinkChannelTest, ResetKeepsLiveSubscriptions) {
  GetChannel()->Subscribe(0, kOwnerA, new framework::ChannelHandler([](const Variant*) {}));
  GetChannel()->PostEvent(0, nullptr, 0);
  host_control::Reset();
  EXPECT_TRUE(host_control::LinkNotifications().empty());
  EXPECT_EQ(host_control::LinkSubscriptions().size(), 1u);
}

}  // namespace
