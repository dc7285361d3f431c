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

}  // namespace
}  // namespace channel_test
