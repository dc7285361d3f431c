/*
 * Fixture for the client tests: each test starts the in-process messenger simulator and builds a
 * KVClinetWrapper with one recording observer. OpenSession runs the handshake and stores the
 * session key. Received uses that key to decrypt the requests the simulator recorded, so it is
 * meant to be called after OpenSession. The report structs count how often a callback was called
 * and keep what it was last given.
 */
#pragma once

// A KVClinetWrapper with one recording observer, talking to an in-process
// simulated messenger that is running.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/wire.h"
#include "support/fakes.h"
#include "support/samples.h"
#include "support/traffic.h"

namespace client_test {

using kvapi_test::CountingClock;
using kvapi_test::MemberNames;
using kvapi_test::ReceivedRequests;
using kvapi_test::RecordingDelegate;
using kvapi_test::RecordingObserver;
using kvapi_test::SampleConfig;
using kvapi_test::SentCommands;
using kvapi_test::SentRequest;
using kvapi_test::SessionNotice;
using messenger_sim::EncryptContent;
using messenger_sim::PumpPending;
using messenger_sim::PumpUntil;
using messenger_sim::WriteAnswer;
using Names = std::vector<std::string>;

class ClientFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    wrapper = std::make_shared<KVClinetWrapper>();
    wrapper->AddObserver(&observer);
  }

  void TearDown() override {
    // The wrapper is released before the simulator stops, so the client goes away while the
    // messenger is still running.
    wrapper.reset();
    sim.Stop();
  }

  // The whole handshake: Init, the key code through FetchSession, and the
  // session key the host's service makes of it.
  void OpenSession() {
    const std::size_t before = observer.sessions.size();
    wrapper->Init(SampleConfig());
    // Pumps messages, for a bounded time, until the observer has recorded a new session notice,
    // which carries the key code.
    ASSERT_TRUE(PumpUntil([&] { return observer.sessions.size() > before; }));
    ASSERT_EQ(observer.sessions.back().status.error_code, 0);
    // The test plays the host's service: it derives the session key from the key code as
    // AuthService does and hands it to the wrapper.
    key = messenger_sim::AuthService::SessionKeyFor(observer.sessions.back().code);
    wrapper->SetSessionKey(key);
  }

  // Decodes the recorder's JSON lines, with the current session key, into the requests the
  // messenger received.
  std::vector<SentRequest> Received() const { return ReceivedRequests(sim.recorder().ToJsonLines(), key); }

  // "reqid" of the last envelope the messenger received.
  std::int64_t LastReqId() const {
    const auto received = Received();
    return received.empty() ? 0 : received.back().reqid;
  }

  messenger_sim::Simulator sim;
  RecordingObserver observer;
  std::shared_ptr<KVClinetWrapper> wrapper;
  std::string key;
};

// Collects what one selection callback receives.
struct ContactsReport {
  int calls = 0;
  kvapi::Status status;
  std::vector<kvapi::ContactNode> nodes;
  std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)> Callback() {
    // The lambda captures `this`, so the report must outlive every call of the callback.
    return [this](kvapi::Status s, const std::vector<kvapi::ContactNode>& n) {
      ++calls;
      status = std::move(s);
      nodes = n;
    };
  }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const auto& node : nodes) ids.push_back(node.id);
    return ids;
  }
};

template <typename Resp>
struct RespReport {
  int calls = 0;
  Resp resp;
  // Copies the response on each call, so `resp` holds the last one and `calls` counts them all.
  std::function<void(Resp&)> Callback() {
    return [this](Resp& r) {
      ++calls;
      resp = r;
    };
  }
};

using PrivilegedReport = RespReport<kvapi::KVKSelectPrivilegedContactResp>;
using DialTicketReport = RespReport<kvapi::KVKSelectUserDialTicketResp>;

inline kvapi::KVKSelectPrivilegedContactReq SamplePrivilegedRequest() {
  kvapi::KVKSelectPrivilegedContactReq request;
  request.login_open_userid = "login-not-sent";
  request.selected_open_user_ids = {"ou-bob", "ou-carol"};
  request.selected_tickets = {"tk-earlier"};
  // A window handle given as an integer wider than 32 bits.
  request.hwnd = 0x10000abcdLL;
  return request;
}

// The fields are set in their order of declaration in KVKSelectUserDialTicketReq.
inline kvapi::KVKSelectUserDialTicketReq SampleDialRequest() { return {"ou-alice", "meeting-42"}; }

}  // namespace client_test
