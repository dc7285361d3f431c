// The service in real time: timeouts fire through the caller's message loop.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "fake_callback.h"
#include "messenger_sim/pump.h"
#include "nrtimer/nr_timer_control.h"

namespace timer_test {
namespace {

// Runs the calling thread's message loop until `done` or about five seconds.
bool PumpUntil(const std::function<bool()>& done) { return messenger_sim::PumpUntil(done, std::chrono::seconds(5)); }

// Pumps messages until the tick count reaches the deadline; PumpUntil still caps each call at
// about five seconds.
void PumpFor(DWORD milliseconds) {
  const ULONGLONG until = GetTickCount64() + milliseconds;
  PumpUntil([&] { return GetTickCount64() >= until; });
}

class RealTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { nrtimer_control::Reset(); }
  void TearDown() override { nrtimer_control::Reset(); }
};

TEST_F(RealTimeTest, FiresOnceThroughTheMessageLoop) {
  // SetUp's Reset leaves the service on real time, which this test relies on.
  ASSERT_FALSE(nrtimer_control::IsManualClock());
  FakeCallback callback;
  DWORD fired_on = 0;
  callback.on_timer = [&](unsigned) { fired_on = GetCurrentThreadId(); };
  NRTimer::SetTimeout(10, &callback, 1);
  EXPECT_EQ(callback.refs(), 2);
  EXPECT_TRUE(callback.fired.empty()) << "nothing fires until the loop runs";
  ASSERT_TRUE(PumpUntil([&] { return !callback.fired.empty(); }));
  // Pumping 50 ms more after the first firing gives a second firing time to show up, so the
  // single-entry check below is meaningful.
  PumpFor(50);
  EXPECT_EQ(callback.fired, (std::vector<unsigned>{1}));
  // The callback runs on the thread that pumped, which is the test's own.
  EXPECT_EQ(fired_on, GetCurrentThreadId());
  EXPECT_EQ(callback.refs(), 1);
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
}

TEST_F(RealTimeTest, ErasedTimeoutNeverFires) {
  FakeCallback erased;
  FakeCallback witness;
  NRTimer::SetTimeout(10, &erased, 1);
  NRTimer::SetTimeout(20, &witness, 1);
  // witness gives the loop a later event to wait for, so by the time it fires the erased 10 ms
  // timeout would have had its chance.
  NRTimer::EraseTimerCallback(&erased, 1);
  EXPECT_EQ(erased.refs(), 1);
  ASSERT_TRUE(PumpUntil([&] { return !witness.fired.empty(); }));
  PumpFor(30);
  EXPECT_TRUE(erased.fired.empty());
}

TEST_F(RealTimeTest, ReplacedTimeoutFiresOnce) {
  FakeCallback callback;
  NRTimer::SetTimeout(10, &callback, 1);
  NRTimer::SetTimeout(10, &callback, 1);
  EXPECT_EQ(callback.refs(), 2);
  ASSERT_TRUE(PumpUntil([&] { return !callback.fired.empty(); }));
  PumpFor(50);
  EXPECT_EQ(callback.fired.size(), 1u);
  EXPECT_EQ(callback.refs(), 1);
}

TEST_F(RealTimeTest, ManualTimeoutsWaitForAdvanceEvenWhileTheLoopRuns) {
  FakeCallback manual;
  FakeCallback real;
  nrtimer_control::UseManualClock(true);
  // A timeout set while the manual clock is on stays on that clock after it is turned off, so
  // pumping fires only real, and Advance(10) fires manual.
  NRTimer::SetTimeout(10, &manual, 1);
  nrtimer_control::UseManualClock(false);
  NRTimer::SetTimeout(10, &real, 1);
  ASSERT_TRUE(PumpUntil([&] { return !real.fired.empty(); }));
  EXPECT_TRUE(manual.fired.empty());
  EXPECT_EQ(nrtimer_control::Advance(10), 1u);
  EXPECT_EQ(manual.fired, (std::vector<unsigned>{1}));
}

}  // namespace
}  // namespace timer_test
