#pragma once

// A channel talking to an in-process simulated messenger that trusts the
// channel's session key.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelvo_sdk/channel/client_ipc.h"
#include "messenger_sim/simulator.h"
#include "support/channel_test_support.h"

namespace channel_test {

inline const std::string kAppId = "app-test";
inline const std::string kKey = "0123456789abcdef0123456789abcdef";
inline const std::string kRequestContent = R"({"appid":"app-test","open_userid":"ou-alice"})";
inline const std::string kContactsReply = R"({"contacts":[{"id":"c-1001"},{"id":"c-1002"},{"id":"c-1003"}]})";

inline kvapi::ResponseCallback Capture(Reply* reply) {
  return [reply](kvapi::Status status, const std::string& content) {
    ++reply->calls;
    reply->status = std::move(status);
    reply->content = content;
  };
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    simulator_ = std::make_unique<messenger_sim::Simulator>();
    ASSERT_TRUE(simulator_->Start());
    simulator_->TrustSessionKey(kKey);
    channel_ = std::make_shared<kvapi::ClientIpc>();
    ASSERT_NE(channel_->window(), nullptr);
    channel_->SetAppId(kAppId);
    channel_->SetSessionKey(kKey);
  }

  void TearDown() override {
    channel_.reset();
    simulator_.reset();
    ResetWindowSystem();
  }

  // A request the simulator leaves unanswered; returns its id.
  std::int64_t PendingRequest(Reply* reply) {
    simulator_->Apply("next 1 no-answer", nullptr);
    EXPECT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(reply)));
    return LastRequestId(*simulator_);
  }

  std::unique_ptr<messenger_sim::Simulator> simulator_;
  std::shared_ptr<kvapi::ClientIpc> channel_;
};

}  // namespace channel_test
