// A process of its own: the request-id counter starts here, and the window
// class has never been registered.

#include "kelvo_sdk/channel/client_ipc.h"

#include <gtest/gtest.h>

#include <memory>

#include "channel_fixture.h"

namespace channel_test {
namespace {

TEST(FreshProcess, FirstRequestCarriesId1AndASecondChannelContinues) {
  ResetWindowSystem();
  messenger_sim::Simulator simulator;
  ASSERT_TRUE(simulator.Start());
  simulator.TrustSessionKey(kKey);

  // Where registration can be made to fail: no window, and the next channel
  // registers again. Neither channel has sent anything yet.
  if (SetFailRegisterClass(true)) {
    auto without_window = std::make_shared<kvapi::ClientIpc>();
    EXPECT_EQ(without_window->window(), nullptr);
    SetFailRegisterClass(false);
  }

  auto first = std::make_shared<kvapi::ClientIpc>();
  ASSERT_NE(first->window(), nullptr);
  first->SetSessionKey(kKey);
  Reply reply;
  ASSERT_TRUE(first->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  EXPECT_EQ(LastRequestId(simulator), 1);
  EXPECT_EQ(reply.status.error_code, 0);

  auto second = std::make_shared<kvapi::ClientIpc>();
  second->SetSessionKey(kKey);
  ASSERT_TRUE(second->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  EXPECT_EQ(LastRequestId(simulator), 2);
  EXPECT_EQ(reply.calls, 2);
  first.reset();
  second.reset();
  simulator.Stop();
  ResetWindowSystem();
}

}  // namespace
}  // namespace channel_test
