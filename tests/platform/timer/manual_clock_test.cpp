// The service on the manual clock: due times, replacement, erasing and the
// references it holds.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fake_callback.h"
#include "nrtimer/nr_timer_control.h"

namespace timer_test {
namespace {

// Each test switches the service to the manual clock, where time moves only through
// nrtimer_control::Advance, which returns how many timeouts fired; TearDown's Reset returns it to
// real time and drops anything left pending.
class ManualClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nrtimer_control::Reset();
    nrtimer_control::UseManualClock(true);
  }
  void TearDown() override { nrtimer_control::Reset(); }
};

TEST_F(ManualClockTest, FiresOnceAtTheDueTimeAndNotBefore) {
  FakeCallback callback;
  NRTimer::SetTimeout(3000, &callback, 1);
  // Advance adds up: 2999 ms leaves it 1 ms short, and the next 1 ms reaches the 3000 ms due time
  // exactly.
  EXPECT_EQ(nrtimer_control::Advance(2999), 0u);
  EXPECT_TRUE(callback.fired.empty());
  EXPECT_EQ(nrtimer_control::Advance(1), 1u);
  EXPECT_EQ(callback.fired, (std::vector<unsigned>{1}));
  // A fired timeout is removed, so no later advance fires it again.
  EXPECT_EQ(nrtimer_control::Advance(100000), 0u);
  EXPECT_EQ(callback.fired.size(), 1u);
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
}

TEST_F(ManualClockTest, HoldsOneReferenceWhilePending) {
  FakeCallback callback;
  NRTimer::SetTimeout(10, &callback, 1);
  // Two references: the callback's own initial one plus one taken by the pending timeout.
  EXPECT_EQ(callback.refs(), 2);
  LONG refs_inside = 0;
  callback.on_timer = [&](unsigned) { refs_inside = callback.refs(); };
  nrtimer_control::Advance(10);
  EXPECT_EQ(refs_inside, 2) << "the reference is held while OnTimer runs";
  EXPECT_EQ(callback.refs(), 1);
}

TEST_F(ManualClockTest, EraseDropsThePendingTimeoutAndItsReference) {
  FakeCallback callback;
  NRTimer::SetTimeout(10, &callback, 1);
  // Erasing gives back the held reference and reports through OnTimerErased with the id.
  NRTimer::EraseTimerCallback(&callback, 1);
  EXPECT_EQ(callback.refs(), 1);
  EXPECT_EQ(callback.erased, (std::vector<unsigned>{1}));
  nrtimer_control::Advance(100);
  EXPECT_TRUE(callback.fired.empty());

  NRTimer::EraseTimerCallback(&callback, 1);  // none pending: nothing happens
  EXPECT_EQ(callback.refs(), 1);
  EXPECT_EQ(callback.erased.size(), 1u);
}

TEST_F(ManualClockTest, SettingTheSameTimeoutAgainReplacesIt) {
  FakeCallback callback;
  NRTimer::SetTimeout(1000, &callback, 1);
  nrtimer_control::Advance(500);
  // Trace: the first setting at time 0 was due at 1000; set again at 500 it is due at 1500, so
  // advancing to 1499 fires nothing and the last 1 ms fires it once.
  NRTimer::SetTimeout(1000, &callback, 1);
  EXPECT_EQ(callback.refs(), 2) << "the replaced timeout gave its reference back";
  EXPECT_EQ(nrtimer_control::PendingCount(), 1u);
  nrtimer_control::Advance(999);
  EXPECT_TRUE(callback.fired.empty()) << "the first timeout would have fired by now";
  nrtimer_control::Advance(1);
  EXPECT_EQ(callback.fired, (std::vector<unsigned>{1}));
}

TEST_F(ManualClockTest, IdsAndObjectsAreIndependent) {
  FakeCallback first;
  FakeCallback second;
  NRTimer::SetTimeout(10, &first, 1);
  NRTimer::SetTimeout(20, &first, 2);
  NRTimer::SetTimeout(30, &second, 1);
  // One own reference plus one per pending timeout on this object.
  EXPECT_EQ(first.refs(), 3);
  EXPECT_EQ(nrtimer_control::PendingCount(), 3u);
  // Only the pair (first, 1) is erased; first's id 2 and second's id 1 stay pending.
  NRTimer::EraseTimerCallback(&first, 1);
  const auto pending = nrtimer_control::Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].callback, &first);
  EXPECT_EQ(pending[0].timer_id, 2u);
  EXPECT_TRUE(pending[0].manual);
  nrtimer_control::Advance(30);
  EXPECT_EQ(first.fired, (std::vector<unsigned>{2}));
  EXPECT_EQ(second.fired, (std::vector<unsigned>{1}));
}

TEST_F(ManualClockTest, FiresInDueOrderThenPriorityThenSettingOrder) {
  std::vector<std::string> order;
  FakeCallback low(0);
  FakeCallback high(5);
  low.on_timer = [&](unsigned id) { order.push_back("low" + std::to_string(id)); };
  high.on_timer = [&](unsigned id) { order.push_back("high" + std::to_string(id)); };
  NRTimer::SetTimeout(50, &low, 1);
  NRTimer::SetTimeout(20, &low, 2);
  NRTimer::SetTimeout(20, &high, 3);
  NRTimer::SetTimeout(50, &low, 4);
  EXPECT_EQ(nrtimer_control::Advance(100), 4u);
  // Trace: at 20 ms high3 runs before low2 because its priority 5 beats 0; at 50 ms low1 and low4
  // share due time and priority, so they run in the order they were set.
  EXPECT_EQ(order, (std::vector<std::string>{"high3", "low2", "low1", "low4"}));
}

TEST_F(ManualClockTest, TimeoutSetInsideACallbackCountsFromItsDueTime) {
  FakeCallback callback;
  callback.on_timer = [&](unsigned id) {
    if (id == 1) NRTimer::SetTimeout(30, &callback, 2);
  };
  NRTimer::SetTimeout(10, &callback, 1);
  // Trace: id 1 fires at 10 and sets id 2 for 30 ms counted from 10, so it is due at 40; advancing
  // to 39 fires only id 1, and the next 1 ms fires id 2.
  EXPECT_EQ(nrtimer_control::Advance(39), 1u);
  EXPECT_EQ(nrtimer_control::Advance(1), 1u);
  EXPECT_EQ(callback.fired, (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(callback.refs(), 1);
}

TEST_F(ManualClockTest, NullCallbackIsIgnored) {
  NRTimer::SetTimeout(10, nullptr, 1);
  NRTimer::EraseTimerCallback(nullptr, 1);
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
}

TEST_F(ManualClockTest, ResetReleasesWithoutFiringAndReturnsToRealTime) {
  FakeCallback callback;
  NRTimer::SetTimeout(10, &callback, 1);
  // Reset gives back pending references without calling OnTimer or OnTimerErased and turns the
  // manual clock off, after which Advance fires nothing.
  nrtimer_control::Reset();
  EXPECT_EQ(callback.refs(), 1);
  EXPECT_TRUE(callback.erased.empty());
  EXPECT_FALSE(nrtimer_control::IsManualClock());
  EXPECT_EQ(nrtimer_control::Advance(100), 0u);
  EXPECT_TRUE(callback.fired.empty());
}

}  // namespace
}  // namespace timer_test
