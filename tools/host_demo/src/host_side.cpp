/*
 * Plays the host's half of the session handshake and buffers link notifications. Handle requests
 * are queued by OnHandle and answered later by AnswerRequests from the demo's pump; link
 * notifications wait until TakeLinkNotices. The session key goes out once it is both requested and
 * known, in whichever order.
 */
#include "host_side.h"

#include <utility>

#include "base/variant/variant.h"
#include "messenger_sim/auth_service.h"
#include "quorvin_standin/host_control.h"
#include "steps.h"

namespace host_demo {
namespace {

constexpr int kAuthCodeRequest = 1;
constexpr int kSessionKeyRequest = 2;
constexpr int kSessionKeyNotify = 560403;

}  // namespace

// Both observers capture this, so they are cleared before it goes.
HostSide::~HostSide() {
  host_control::SetHandleObserver(nullptr);
  host_control::SetLinkObserver(nullptr);
}

void HostSide::Install() {
  host_control::SetHandleObserver([this](int code, const base::variant::Variant* data) {
    std::string value;
    // The field read depends on the code: "auth_code" for 1, "open_userid" otherwise; no data
    // gives an empty value.
    if (data != nullptr) value = data->GetCStr(code == kAuthCodeRequest ? "auth_code" : "open_userid");
    OnHandle(code, value);
  });
  host_control::SetLinkObserver([this](int id, const base::variant::Variant* data) {
    LinkNotice notice;
    notice.id = id;
    notice.has_value = data != nullptr && data->IsInt();
    if (notice.has_value) notice.value = data->AsInt64();
    link_notices_.push_back(notice);
  });
}

// Runs inside the library's Handle call: note the request, answer later.
void HostSide::OnHandle(int code, const std::string& value) {
  if (code == kAuthCodeRequest) {
    report_.Line("host", "<- Handle(1) auth-code request, key code " + Mask(value));
  } else if (code == kSessionKeyRequest) {
    report_.Line("host", "<- Handle(2) session-key request for open user id \"" + value + "\"");
  } else {
    report_.Line("host", "<- Handle(" + std::to_string(code) + "), not a request this host knows");
    // Unknown codes are reported but not queued, so they get no answer.
    return;
  }
  requests_.push_back({code, value});
}

void HostSide::AnswerRequests() {
  while (!requests_.empty()) {
    const Request request = std::move(requests_.front());
    requests_.pop_front();
    // A silent host consumes the request without answering, so no key is ever delivered.
    if (silent_) {
      report_.Line("host", "(silent: leaves the request unanswered)");
      continue;
    }
    if (request.code == kAuthCodeRequest) {
      // An empty key code yields no session key and is dropped.
      if (request.value.empty()) continue;
      session_key_ = messenger_sim::AuthService::SessionKeyFor(request.value);
      report_.Line("host", "-> its service exchanged the key code for session key " + Mask(session_key_));
    } else {
      key_requested_ = true;
      if (session_key_.empty()) report_.Line("host", "   (no session key yet: answers once the key code is in)");
    }
    // A key request first sets the flag and waits; the auth code that follows computes the key and
    // delivers it in the same pass.
    if (key_requested_ && !session_key_.empty()) DeliverSessionKey();
  }
}

void HostSide::DeliverSessionKey() {
  // Cleared first, so one request gets one notification; the key is kept, and a later key request
  // is answered straight away.
  key_requested_ = false;
  base::variant::Variant data(base::variant::VariantType::kMap);
  data["session_key"] = session_key_;
  report_.Line("host", "-> notification 560403 {\"session_key\": " + Mask(session_key_) + "}");
  host_control::PostViewModelNotify(kSessionKeyNotify, &data);
}

std::vector<HostSide::LinkNotice> HostSide::TakeLinkNotices() { return std::exchange(link_notices_, {}); }

}  // namespace host_demo
