// What only the in-process window system can arrange: failing window
// creation, and classes unregistered behind the process's back.

#include <win32_standin/control.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel_fixture.h"

namespace channel_test {
namespace {

TEST_F(ChannelTest, ChannelWithoutWindowSendsButNeverHearsBack) {
  SetFailCreateWindow(true);
  auto channel = std::make_shared<kvapi::ClientIpc>();
  SetFailCreateWindow(false);
  EXPECT_EQ(channel->window(), nullptr);
  channel->SetSessionKey(kKey);
  Reply reply;
  const std::size_t received = ReceivedCount(*simulator_);
  EXPECT_TRUE(channel->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  EXPECT_EQ(ReceivedCount(*simulator_), received + 1);
  EXPECT_EQ(reply.calls, 0);
  EXPECT_EQ(channel->PendingCount(), 1u);
}

TEST_F(ChannelTest, ClassUnregisteredBehindTheProcessIsRegisteredAgain) {
  channel_.reset();
  simulator_->Stop();
  win32_standin::Reset();  // classes go too
  ASSERT_TRUE(simulator_->Start());
  auto channel = std::make_shared<kvapi::ClientIpc>();
  ASSERT_NE(channel->window(), nullptr);
  channel->SetSessionKey(kKey);
  Reply reply;
  ASSERT_TRUE(channel->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  EXPECT_EQ(reply.calls, 1);
  EXPECT_EQ(reply.status.error_code, 0);
}

// Window-system calls of the channel's own work (client_window_calls_test
// counts the facade's).
TEST_F(ChannelTest, RoundTripIsOneSendAndALateAnswerOneCheck) {
  using win32_standin::CallCounts;
  auto request = [&](Reply* reply) {
    win32_standin::ResetWindowCallCounts();
    EXPECT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(reply)));
    return win32_standin::WindowCallCounts();
  };
  Reply first;
  request(&first);
  ASSERT_EQ(first.calls, 1);
  Reply steady;
  EXPECT_EQ(request(&steady), (CallCounts{{"SendMessageW", 1}}))
      << "straight to the remembered window; the answer inside the send needs no check";
  EXPECT_EQ(steady.calls, 1);

  // An answer that comes after the send returned is checked: one call. The
  // request waits, so the messenger-gone watch starts with it.
  simulator_->Apply("next 1 late", nullptr);
  Reply late;
  EXPECT_EQ(request(&late), (CallCounts{{"SendMessageW", 1}, {"SetTimer", 1}}));
  EXPECT_EQ(late.calls, 0);
  win32_standin::ResetWindowCallCounts();
  {
    win32_standin::ScopedProcess messenger(messenger_sim::kSimulatorProcessId);
    EXPECT_EQ(simulator_->FlushHeld(), 1u);
  }
  EXPECT_EQ(late.calls, 1);
  EXPECT_EQ(win32_standin::WindowCallCounts(),
            (CallCounts{{"GetWindowLongPtrW", 1}, {"GetWindowThreadProcessId", 1}, {"KillTimer", 1}}))
      << "the channel found by its window's user data; the sender's process read once; the watch that ran "
         "while the answer was outstanding stops";
}

}  // namespace
}  // namespace channel_test
