/*
 * Gives each channel test a fresh simulated messenger and a channel that can already talk to it.
 * SetUp clears the simulated window system, starts the simulator and has it trust kKey, then
 * creates a ClientIpc that owns a window and gives it kAppId and that same key, so requests are
 * answered by default. TearDown releases the channel, then the simulator, then clears the window
 * system again. PendingRequest scripts the next answer away, so a test can deliver a hand-made
 * answer for the returned id.
 */
#pragma once

// A channel talking to an in-process simulated messenger that trusts the
// channel's session key; the peer toolkit and the shared test support
// supply everything else.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelvo_sdk/channel/client_ipc.h"
#include "messenger_sim/copydata.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/window_system.h"
#include "messenger_sim/wire.h"
#include "support/fakes.h"
#include "support/reply_capture.h"
#include "support/traffic.h"

namespace channel_test {

using kvapi_test::Capture;
using kvapi_test::LastRequestId;
using kvapi_test::ReceivedCount;
using kvapi_test::RecordingDelegate;
using kvapi_test::Reply;
using messenger_sim::CreateForeignWindow;
using messenger_sim::CreateWindowOfProcess;
using messenger_sim::EncryptContent;
using messenger_sim::PumpPending;
using messenger_sim::PumpUntil;
using messenger_sim::ResetWindowSystem;
using messenger_sim::SendCopyData;
using messenger_sim::SetFailCreateWindow;
using messenger_sim::SetFailRegisterClass;
using messenger_sim::WriteAnswer;

inline const std::string kAppId = "app-test";
inline const std::string kKey = "0123456789abcdef0123456789abcdef";
inline const std::string kRequestContent = R"({"appid":"app-test","open_userid":"ou-alice"})";
inline const std::string kContactsReply = R"({"contacts":[{"id":"c-1001"},{"id":"c-1002"},{"id":"c-1003"}]})";

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    simulator_ = std::make_unique<messenger_sim::Simulator>();
    ASSERT_TRUE(simulator_->Start());
    // The simulator trusts the key before the channel is given it, so the very first request of a
    // test can already be read and answered.
    simulator_->TrustSessionKey(kKey);
    channel_ = std::make_shared<kvapi::ClientIpc>();
    ASSERT_NE(channel_->window(), nullptr);
    channel_->SetAppId(kAppId);
    channel_->SetSessionKey(kKey);
  }

  void TearDown() override {
    // The order matters: the channel goes before the simulator it talks to, and the window system
    // is reset last so the next test starts with no windows left over.
    channel_.reset();
    simulator_.reset();
    ResetWindowSystem();
  }

  // A request the simulator leaves unanswered; returns its id.
  std::int64_t PendingRequest(Reply* reply) {
    // The script suppresses exactly one answer, so the callback stays pending and the returned id
    // is what a hand-built answer must carry as its respid.
    simulator_->Apply("next 1 no-answer", nullptr);
    EXPECT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(reply)));
    return LastRequestId(*simulator_);
  }

  std::unique_ptr<messenger_sim::Simulator> simulator_;
  std::shared_ptr<kvapi::ClientIpc> channel_;
};

}  // namespace channel_test
