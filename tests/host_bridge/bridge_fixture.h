#pragma once

// A stand-in host around KelvoSDKInstance objects of the test's own: the
// view model and log of the host stand-in, the timer service on a manual
// clock, the process-wide messenger client and an in-process simulated
// messenger. The host answers auth-code requests (Handle code 1) through the
// simulator's stand-in for the host's service when asked to.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/variant/variant.h"
#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"
#include "messenger_sim/simulator.h"

namespace bridge_test {

using base::variant::Variant;

constexpr char kAppId[] = "app-1001";
constexpr char kOpenUserId[] = "ou-host";

// A map of text members.
Variant TextMap(std::initializer_list<std::pair<const char*, std::string>> members);

void PostAppId(const std::string& appid = kAppId);
void PostUser(const std::string& open_userid = kOpenUserId);
void PostUserWithDesktopKey(const std::string& open_userid, const std::string& desktop_key);
void PostSignature();
void PostSessionKey(const std::string& key);

// The session key the host's service makes for kAppId/kOpenUserId.
std::string HostSessionKey();

// Records every call of the session callbacks it hands out.
struct SessionLog {
  struct Call {
    int code;
    std::string message;
    bool operator==(const Call& other) const { return code == other.code && message == other.message; }
  };
  std::vector<Call> calls;
  std::unique_ptr<KelvoSDKInstance::SessionCallback> Callback();
};

std::vector<int> HandleCodes();

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Handle code 1 is answered at once with 560403 and the session key.
  void AnswerAuthCodes();
  KelvoSDKInstance& MakeInstance();
  // 560400, 560401, then PrepareSession, then 560402: the handshake runs.
  void RunHandshake(SessionLog* log);

  std::unique_ptr<messenger_sim::Simulator> simulator_;
  std::unique_ptr<KelvoSDKInstance> instance_;
};

}  // namespace bridge_test
