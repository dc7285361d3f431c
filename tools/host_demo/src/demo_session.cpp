// The session: the host hands the module its identity through view model 99,
// calls PrepareSession, answers the module's requests through its own
// service, and delivers the session key.

#include <memory>

#include "base/variant/variant.h"
#include "demo.h"
#include "kelvo_sdk/kelvo_sdk.h"
#include "quorvin_standin/host_control.h"

namespace host_demo {
namespace {

constexpr int kAppIdNotify = 560400;
constexpr int kUserNotify = 560401;
constexpr int kSignatureNotify = 560402;

constexpr char kAppId[] = "app-kv";
constexpr char kOpenUserId[] = "ou-alice";
constexpr char kNonce[] = "n-5f2c81";
constexpr char kSignature[] = "sig-3a9d0e7c";
constexpr int kTimestamp = 1700000000;

}  // namespace

void Demo::Notify(int id, const std::string& shown, const base::variant::Variant& data) {
  report_.Line("host", "-> notification " + std::to_string(id) + " " + shown);
  if (host_control::PostViewModelNotify(id, &data) == 0) {
    report_.Line("host", "   (nobody listens: is view model 99 present?)");
  }
  ShowWire();
}

void Demo::RunSession() {
  report_.Step("Session: identity through view model 99, PrepareSession, session key");
  BeforeStep(StepId::kSession);
  const bool down = options_.scenario.messenger_down;

  // The module comes into being with the first KelvoSdk call, and only then
  // listens to the view model.
  report_.Line("host", "-> PrepareSession(no callback): the module starts and subscribes to view model 99");
  sdk_->PrepareSession(nullptr);

  base::variant::Variant app(base::variant::VariantType::kMap);
  app["kelvo_appid"] = kAppId;
  Notify(kAppIdNotify, std::string("{\"kelvo_appid\": \"") + kAppId + "\"}", app);
  base::variant::Variant user(base::variant::VariantType::kMap);
  user["kelvo_open_userid"] = kOpenUserId;
  Notify(kUserNotify, std::string("{\"kelvo_open_userid\": \"") + kOpenUserId + "\"}", user);

  Outcome& outcome = outcomes_[StepId::kSession];
  auto prepare = [&] {
    report_.Line("host", "-> PrepareSession(callback)");
    sdk_->PrepareSession(std::make_unique<KelvoSdk::SessionCallback>([this](int code, std::string message) {
      outcomes_[StepId::kSession].codes.push_back(code);
      report_.Code("sdk", "session callback", code, message);
    }));
  };
  // With the messenger down the callback is made to wait before the
  // signature arrives, so that it hears the launch (48004) as well.
  if (down) prepare();

  base::variant::Variant signature(base::variant::VariantType::kMap);
  signature["timestamp"] = kTimestamp;
  signature["noncestr"] = kNonce;
  signature["signature"] = kSignature;
  Notify(kSignatureNotify,
         "{\"timestamp\": " + std::to_string(kTimestamp) + ", \"noncestr\": \"" + kNonce + "\", \"signature\": \"" +
             kSignature + "\"}  (the module configures the client, which asks for a key code)",
         signature);

  if (!down) prepare();
  AwaitAndJudge(StepId::kSession, outcome);
}

}  // namespace host_demo
