// What only the in-process window system can arrange: a launch handled in
// this process, and failing window creation.

#include <win32_standin/control.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel_fixture.h"
#include "messenger_sim/url_scheme.h"

namespace channel_test {
namespace {

TEST_F(ChannelTest, LaunchStartsTheMessengerWhichAnnouncesItselfOnTheNextPump) {
  simulator_->Stop();
  ASSERT_FALSE(kvapi::ClientIpc::IsPeerRunning());
  messenger_sim::InstallUrlHandler(simulator_.get());
  LaunchDelegate delegate;
  Reply reply;
  int pushes = 0;
  // The handler does what the client does after a launch: ask again.
  auto retry = [&](const std::string& command) {
    ++pushes;
    EXPECT_EQ(command, "SCHEMA_SELECT_CONTACTS");
    channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply));
  };
  ASSERT_TRUE(channel_->Launch("SCHEMA_SELECT_CONTACTS", retry, &delegate));
  EXPECT_EQ(delegate.launches, 1);
  EXPECT_EQ(pushes, 0) << "the started messenger answers later";
  ASSERT_TRUE(PumpUntil([&] { return reply.calls > 0; }));
  EXPECT_TRUE(kvapi::ClientIpc::IsPeerRunning());
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(reply.status.error_code, 0);
  EXPECT_EQ(reply.content, kContactsReply);
  messenger_sim::RemoveUrlHandler();
}

TEST_F(ChannelTest, LaunchWithoutAHandlerForTheSchemeFails) {
  simulator_->Stop();
  LaunchDelegate delegate;
  int pushes = 0;
  EXPECT_FALSE(channel_->Launch("SCHEMA_SELECT_CONTACTS", [&](const std::string&) { ++pushes; }, &delegate));
  PumpPending();
  EXPECT_EQ(delegate.launches, 0);
  EXPECT_EQ(pushes, 0);
}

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

  // An answer that comes after the send returned is checked: one call.
  simulator_->Apply("next 1 late", nullptr);
  Reply late;
  request(&late);
  EXPECT_EQ(late.calls, 0);
  win32_standin::ResetWindowCallCounts();
  {
    win32_standin::ScopedProcess messenger(messenger_sim::kSimulatorProcessId);
    EXPECT_EQ(simulator_->FlushHeld(), 1u);
  }
  EXPECT_EQ(late.calls, 1);
  EXPECT_EQ(win32_standin::WindowCallCounts(), (CallCounts{{"GetWindowLongPtrW", 1}, {"GetWindowThreadProcessId", 1}}))
      << "the channel found by its window's user data; the sender's process read once";
}

}  // namespace
}  // namespace channel_test
