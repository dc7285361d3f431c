// How many window-system calls a host's selection costs, counted by the
// in-process window system. Each call is a round trip to the window server
// on a real desktop, so an operation that gains a lookup must show here.

#include <gtest/gtest.h>
#include <win32_standin/control.h>

#include <functional>
#include <string>

#include "client_fixture.h"
#include "messenger_sim/messenger_runner.h"

namespace client_test {
namespace {

using win32_standin::CallCounts;

class WindowCallsTest : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    OpenSession();
    // The messenger's window is remembered from here on.
    ASSERT_EQ(Select(), 0);
  }

  // One privileged-contact selection through the facade, answered.
  std::int64_t Select() {
    PrivilegedReport report;
    wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), report.Callback());
    EXPECT_EQ(report.calls, 1) << "answered inside the call";
    return report.calls == 1 ? report.resp.error_code : -1;
  }

  // The calls the library's process makes during `operation`.
  static CallCounts CountsOf(const std::function<void()>& operation) {
    win32_standin::ResetWindowCallCounts();
    operation();
    return win32_standin::WindowCallCounts(win32_standin::kDefaultProcessId);
  }
};

TEST_F(WindowCallsTest, SteadySelectionIsOneSendAndNothingElse) {
  for (int round = 0; round < 3; ++round) {
    const CallCounts counts = CountsOf([&] { EXPECT_EQ(Select(), 0); });
    // The send to the remembered window is the test that the messenger
    // runs; its answer arrives inside the send and needs no check.
    EXPECT_EQ(counts, (CallCounts{{"SendMessageW", 1}})) << "round " << round;
  }
}

TEST_F(WindowCallsTest, OnlyAChangedMessengerCostsALookup) {
  struct Case {
    const char* name;
    std::function<void(messenger_sim::Simulator&)> change;
    CallCounts expected;
  };
  const Case cases[] = {
      {"messenger restarted: the refused send is confirmed, one lookup, its process read, the send again",
       [](messenger_sim::Simulator& s) {
         s.Stop();
         ASSERT_TRUE(s.Start());
       },
       {{"SendMessageW", 2}, {"IsWindow", 1}, {"FindWindowW", 1}, {"GetWindowThreadProcessId", 1}}},
      {"unchanged again: back to the steady cost", [](messenger_sim::Simulator&) {}, {{"SendMessageW", 1}}},
  };
  for (const Case& c : cases) {
    c.change(sim);
    const CallCounts counts = CountsOf([&] { EXPECT_EQ(Select(), 0) << c.name; });
    EXPECT_EQ(counts, c.expected) << c.name;
  }
}

TEST_F(WindowCallsTest, MessengerGoneLooksForBothWindowsThenLaunches) {
  sim.Stop();
  // "kelvo:" URLs open, but start nothing: the operation waits.
  messenger_sim::MessengerRunner launcher;
  ASSERT_TRUE(launcher.RegisterScheme(messenger_sim::LaunchTarget::kNothing));
  PrivilegedReport report;
  const CallCounts counts =
      CountsOf([&] { wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), report.Callback()); });
  EXPECT_EQ(report.calls, 0) << "waits for the launched messenger";
  // The refused send to the remembered window, the lookup of both, the
  // launch and its deadline.
  EXPECT_EQ(counts, (CallCounts{{"SendMessageW", 1},
                                {"IsWindow", 1},
                                {"FindWindowW", 2},
                                {"ShellExecuteA", 1},
                                {"SetTimer", 1}}));
}

TEST_F(WindowCallsTest, MainWindowWithoutIpcWindowIsCodeFourAfterOneLookupOfEach) {
  sim.SetWindowSet(messenger_sim::WindowSet::kMainOnly);
  PrivilegedReport report;
  const CallCounts counts =
      CountsOf([&] { wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), report.Callback()); });
  ASSERT_EQ(report.calls, 1);
  EXPECT_EQ(report.resp.error_code, 4);
  EXPECT_EQ(counts, (CallCounts{{"SendMessageW", 1}, {"IsWindow", 1}, {"FindWindowW", 2}}));
}

}  // namespace
}  // namespace client_test
