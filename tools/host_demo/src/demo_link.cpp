// The link SDK: start-up values through InitSDK, then the host's link-channel
// events (1 start, 0 login, 3 ticket) and a user-information-view request.
// The demo plays the SDK too: the KVLink stand-in records what the bridge
// calls, and the demo delivers the SDK's results through its control API,
// from the message loop, as an SDK answering asynchronously would.

#include <string>

#include "base/variant/variant.h"
#include "demo.h"
#include "kelvo_sdk/kvlink_sdk.h"
#include "kvlink/kvlink_control.h"
#include "messenger_sim/pump.h"
#include "quorvin_standin/host_control.h"

namespace host_demo {
namespace {

// Link event ids the host posts and link notification ids it receives; notification 1 counts as
// code 0 for a step and notification 0 carries the step's code.
constexpr int kEventLogin = 0;
constexpr int kEventStart = 1;
constexpr int kEventTicket = 3;
constexpr int kNotifyResult = 0;
constexpr int kNotifyStarted = 1;

constexpr char kSdkCode[] = "sdk-code-93be41";
constexpr char kDockerId[] = "docker-7";
// Sent with GetUserInfoViews and shown again in DescribeCall as the call's meeting and sence.
constexpr std::uint64_t kMeetingId = 9876543210ULL;
constexpr int kSence = 2;

// For the report only: each wide character from 128 up becomes '?', so L"réunion" prints as
// "r?union"; an empty optional prints as (null), unquoted.
std::string Narrow(const std::optional<std::wstring>& text) {
  if (!text) return "(null)";
  std::string narrow;
  for (const wchar_t c : *text) narrow += c < 128 ? static_cast<char>(c) : '?';
  return "\"" + narrow + "\"";
}

// A secret value goes through Mask and is not quoted; a plain one is quoted.
std::string Optional(const std::optional<std::string>& text, bool secret) {
  if (!text) return "(null)";
  return secret ? Mask(*text) : "\"" + *text + "\"";
}

// What the bridge asked of the SDK, one line per call.
std::string DescribeCall(const kvlink_standin::LinkCall& call) {
  using kvlink_standin::LinkOp;
  switch (call.op) {
    case LinkOp::kInit:
      return "Init(first " + Narrow(call.first_text) + ", log path " + Narrow(call.log_path) + ", third " +
             Narrow(call.third_text) + ", dpi " + std::to_string(call.dpi) + ")";
    case LinkOp::kStop:
      return "Stop()";
    case LinkOp::kUnInit:
      return "UnInit()";
    case LinkOp::kSetDockerId:
      return "SetDockerId(" + Optional(call.text, false) + ")";
    case LinkOp::kLogin:
      return "Login(sdk code " + Optional(call.text, true) + ")";
    case LinkOp::kGetWindow:
      return "GetWindow(...)";
    case LinkOp::kGetDocCode:
      return "GetDocCode(...)";
    case LinkOp::kGetUserInfoViews:
      return "GetUserInfoViews(meeting " + std::to_string(call.meeting_id) + ", sence " + std::to_string(call.sence) +
             ", ticket " + Optional(call.text, true) + ")";
  }
  // Reached only for an op value outside the listed cases.
  return "?";
}

}  // namespace

// Clearing after printing makes the next call print only what the bridge asked since.
void Demo::ShowLinkCalls() {
  for (const auto& call : kvlink_standin::Calls()) report_.Line("link", "SDK <- " + DescribeCall(call));
  kvlink_standin::ClearCalls();
}

// Notification 1 counts as code 0; notification 0 counts only with an integer value, which becomes
// the code; anything else is printed and not counted. Example: 1, then 0 carrying 7, gives codes
// {0, 7}.
void Demo::CollectLinkNotices(StepId step) {
  for (const auto& notice : host_.TakeLinkNotices()) {
    if (notice.id == kNotifyStarted) {
      report_.Line("host", "<- link notification 1: the SDK started");
      outcomes_[step].codes.push_back(0);
    } else if (notice.id == kNotifyResult && notice.has_value) {
      report_.Code("host", "<- link notification 0", notice.value, "");
      outcomes_[step].codes.push_back(notice.value);
    } else {
      report_.Line("host", "<- link notification " + std::to_string(notice.id));
    }
  }
}

// Notices queue in host_ and PumpUntil does not read them, so the done test collects them itself;
// the call after the pump takes those that came during the settle time, when done is no longer
// called.
void Demo::AwaitLink(StepId step) {
  Outcome& outcome = outcomes_[step];
  const Expectation expected = ExpectedFor(step, options_.scenario);
  PumpUntil([&] {
    CollectLinkNotices(step);
    return outcome.codes.size() >= expected.codes.size();
  }, StepLimit(step));
  CollectLinkNotices(step);
  report_.Verdict(step, outcome, expected);
}

void Demo::RunLinkStart() {
  report_.Step("Link SDK start: InitSDK, then link event 1");
  BeforeStep(StepId::kLinkStart);
  kvlink_standin::ClearCalls();
  kvlink_standin::SetInitResult(options_.scenario.link.init_result);
  report_.Line("host", "-> InitSDK(\"kelvo-demo\", \"logs/kvlink\", \"meeting-host\", scale 1.25): values kept");
  link_->InitSDK("kelvo-demo", "logs/kvlink", "meeting-host", 1.25f);
  report_.Line("host", "-> link event 1 (start)");
  host_control::PostLinkEvent(kEventStart, nullptr);
  ShowLinkCalls();
  report_.Line("link", "SDK -> Init returned " + std::to_string(options_.scenario.link.init_result));
  AwaitLink(StepId::kLinkStart);
}

void Demo::RunLinkLogin() {
  report_.Step("Link SDK login: link event 0");
  BeforeStep(StepId::kLinkLogin);
  base::variant::Variant data(base::variant::VariantType::kMap);
  data["sdk_code"] = kSdkCode;
  data["docker_id"] = kDockerId;
  report_.Line("host", "-> link event 0 {\"sdk_code\": " + Mask(kSdkCode) + ", \"docker_id\": \"" + kDockerId + "\"}");
  host_control::PostLinkEvent(kEventLogin, &data);
  ShowLinkCalls();
  // Dispatches what is already queued without waiting, so whatever event 0 set off on this thread
  // has run before the login result is delivered.
  messenger_sim::PumpOnce(std::chrono::milliseconds(0));
  const auto& link = options_.scenario.link;
  report_.Line("link", "SDK -> login result " + std::to_string(link.login_result) +
                           (link.login_message.empty() ? "" : " \"" + link.login_message + "\""));
  if (!kvlink_standin::DeliverLogin(link.login_result, link.login_message.c_str())) {
    report_.Line("link", "   (no login callback to deliver it to)");
  }
  AwaitLink(StepId::kLinkLogin);
}

void Demo::RunLinkTicket() {
  report_.Step("Link ticket: link event 3");
  BeforeStep(StepId::kLinkTicket);
  const std::string& ticket = options_.scenario.link.ticket;
  base::variant::Variant data(base::variant::VariantType::kMap);
  data["ticket"] = ticket;
  report_.Line("host", "-> link event 3 {\"ticket\": " + Mask(ticket) + "}  (kept for user-information views)");
  host_control::PostLinkEvent(kEventTicket, &data);
  ShowLinkCalls();
  Outcome& outcome = outcomes_[StepId::kLinkTicket];
  // Nothing is awaited for the ticket: the step is marked unchecked and judged at once.
  outcome.checked = false;
  report_.Verdict(StepId::kLinkTicket, outcome, ExpectedFor(StepId::kLinkTicket, options_.scenario));
}

void Demo::RunLinkViews() {
  report_.Step("GetUserInfoViews");
  BeforeStep(StepId::kLinkViews);
  Outcome& outcome = outcomes_[StepId::kLinkViews];
  // Comparing the count before and after the call tells whether the bridge passed the request on
  // to the SDK.
  const std::size_t requests_before = kvlink_standin::UserInfoViewsRequestCount();
  report_.Line("host", "-> GetUserInfoViews(meeting " + std::to_string(kMeetingId) + ", sence " +
                           std::to_string(kSence) + ", callback)");
  link_->GetUserInfoViews(1, kMeetingId, kSence, 0, 0,
                          new KVLinkSdk::UserInfoViewsCallback(
                              [this](int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4) {
                                outcomes_[StepId::kLinkViews].codes.push_back(code);
                                report_.Code("sdk", "user-info-views callback", code, message ? message : "");
                                if (code == 0) {
                                  report_.Line("", "   views " + std::to_string(v3) + ", " + std::to_string(v4));
                                }
                              }));
  ShowLinkCalls();
  if (kvlink_standin::UserInfoViewsRequestCount() > requests_before) {
    messenger_sim::PumpOnce(std::chrono::milliseconds(0));
    const auto& link = options_.scenario.link;
    report_.Line("link", "SDK -> views result " + std::to_string(link.views_result) +
                             (link.views_message.empty() ? "" : " \"" + link.views_message + "\""));
    // The count from before the call picks out the request made here; 11 and 22 come back as the
    // callback's two view values.
    kvlink_standin::DeliverUserInfoViews(requests_before, link.views_result, link.views_message.c_str(), 11, 22);
  } else {
    // With no request made no callback comes, and AwaitAndJudge pumps until the step's limit if
    // the scenario expects an answer.
    report_.Line("link", "   (the SDK was not asked)");
  }
  AwaitAndJudge(StepId::kLinkViews, outcome);
}

}  // namespace host_demo
