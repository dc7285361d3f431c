// KVLinkSdkImpl's work: the host's calls, the link-channel events and the
// SDK's results. Every log line of the bridge is written here.

#include "kelvo_sdk/kvlink/kvlink_sdk_impl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/variant_to_string.h"
#include "kelvo_sdk/log/log_writer.h"
#include "kelvo_sdk/log/redact.h"
#include "kelvo_sdk/support/guarded_call.h"
#include "kelvo_sdk/kvlink/link_channel.h"
#include "util/stringhelp.h"

namespace {

using base::variant::Variant;

constexpr char kDockerIdKey[] = "docker_id";
constexpr char kSdkCodeKey[] = "sdk_code";
constexpr char kTicketKey[] = "ticket";

const char* OrNullptr(const char* text) { return text != nullptr ? text : "nullptr"; }

std::wstring Widen(const char* text) {
  return util::stringhelp::StringToWString(text != nullptr ? std::string(text) : std::string());
}

// Takes ownership of a callback from the host; an empty function is no callback.
template <typename Callback>
std::unique_ptr<Callback> Adopt(Callback* callback) {
  std::unique_ptr<Callback> owned(callback);
  if (owned && !*owned) owned.reset();
  return owned;
}

// Every entry of the bridge (host call, channel event, SDK result) runs
// guarded; what was thrown there, by the host's callbacks included, is
// logged under the entry's name.
auto LogThrown(const char* function) { return kelvo::logging::LogThrown(function, "exception"); }

// The ticket-update event for the log, with the ticket and any other secret
// the host put beside it redacted. A value that is not a map is redacted
// whole: it may be a bare ticket.
std::string RenderWithTicketRedacted(const Variant& param) {
  if (!param.IsMap()) return RedactSecret(framework::VariantToString(&param));
  Variant shown(param);
  for (const char* key : {kTicketKey, "sdk_code", "session_key", "auth_code", "code"}) {
    if (!shown.Has(key)) continue;
    Variant& member = shown[key];
    const std::string text = member.IsString() ? param.GetString(key) : framework::VariantToString(&member);
    member = Variant(RedactSecret(text));
  }
  return framework::VariantToString(&shown);
}

}  // namespace

int KVLinkSdkImpl::DpiForScale(float scale) {
  // volatile: the product must be rounded to single precision before the
  // truncation, also where the compiler would keep it in a wider register.
  volatile float product = scale * 96.0f;
  const float dpi = product;
  // Outside [-2^31, 2^31) the conversion to int is undefined; such a scale
  // (and NaN or infinity) gets the default dpi.
  if (!std::isfinite(dpi) || dpi < -2147483648.0f || dpi >= 2147483648.0f) return kDefaultDpi;
  return static_cast<int>(dpi);
}

// ---- pending callbacks ----

template <typename Callback>
std::unique_ptr<Callback> KVLinkSdkImpl::Take(std::unique_ptr<Callback>& slot) {
  std::lock_guard<std::mutex> lock(callbacks_mutex_);
  return std::move(slot);
}

void KVLinkSdkImpl::DropPendingCallbacks() {
  // Moved out under the lock, ended outside it: ending one may call the host.
  std::unique_ptr<GetWindowCallback> window = Take(get_window_callback_);
  std::unique_ptr<GetDocCodeCallback> doc_code = Take(get_doc_code_callback_);
}

// ---- host calls ----

void KVLinkSdkImpl::InitSDK(const char* first_text, const char* log_path, const char* third_text, float scale) {
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::InitSDK"), [&] {
    init_text_a_ = Widen(first_text);
    log_path_ = Widen(log_path);
    init_text_b_ = Widen(third_text);
    dpi_ = DpiForScale(scale);
    KV_LOG(6, "KVLinkSdkImpl::InitSDK") << "InitSDK dpi: " << dpi_ << " log_path: " << OrNullptr(log_path);
  });
}

int KVLinkSdkImpl::UnInitSDK() {
  DropPendingCallbacks();
  int result = kGlobalErrorCode;  // what the host gets if the SDK throws
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::UnInitSDK"), [&] { result = GetSDKInstance()->UnInit(); });
  return result;
}

void KVLinkSdkImpl::GetWindow(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3,
                              KVLinkRequestValue p4, GetWindowCallback* callback) {
  // Stored before the SDK is called: the SDK may answer before it returns.
  // The replaced one goes after the lock is released: its end may call the host.
  std::unique_ptr<GetWindowCallback> replaced = Adopt(callback);
  {
    std::lock_guard<std::mutex> lock(callbacks_mutex_);
    get_window_callback_.swap(replaced);
  }
  replaced.reset();
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::GetWindow"), [&] {
    GetSDKInstance()->GetWindow(p1, p2, p3, p4, &KVLinkSdkImpl::KVLinkSdkGetWindowCallback, nullptr);
  });
}

void KVLinkSdkImpl::GetDocCode(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3,
                               GetDocCodeCallback* callback) {
  std::unique_ptr<GetDocCodeCallback> replaced = Adopt(callback);
  {
    std::lock_guard<std::mutex> lock(callbacks_mutex_);
    get_doc_code_callback_.swap(replaced);
  }
  replaced.reset();
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::GetDocCode"), [&] {
    GetSDKInstance()->GetDocCode(p1, p2, p3, &KVLinkSdkImpl::KVLinkSdkGetDocCodeCallback, nullptr);
  });
}

void KVLinkSdkImpl::GetUserInfoViews(KVLinkRequestValue p1, std::uint64_t meeting_id, int sence,
                                     KVLinkRequestValue p5, KVLinkRequestValue p6, UserInfoViewsCallback* callback) {
  std::unique_ptr<UserInfoViewsCallback> own = Adopt(callback);
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::GetUserInfoViews"), [&] {
    if (ticket_.empty()) {
      KV_LOG(3, "KVLinkSdkImpl::GetUserInfoViews") << "ticket empty meetingid: " << meeting_id << " sence: " << sence;
      if (own) (*own)(kNoTicketCode, "", 0, 0);
      return;
    }
    void* user_data = nullptr;
    if (own) {
      user_data = own.get();
      std::lock_guard<std::mutex> lock(callbacks_mutex_);
      user_info_views_in_flight_.push_back(std::move(own));
    }
    KV_LOG(6, "KVLinkSdkImpl::GetUserInfoViews")
        << "GetUserInfoViews: meeting_id: " << meeting_id << " ticket: " << RedactSecret(ticket_);
    // A copy: a ticket event arriving while the SDK works must not pull the text from under it.
    const std::string ticket = ticket_;
    GetSDKInstance()->GetUserInfoViews(p1, meeting_id, sence, p5, p6, ticket.c_str(),
                                       &KVLinkSdkImpl::KVLinkSdkUserInfoViewsCallback, user_data);
  });
}

// ---- link-channel events ----

void KVLinkSdkImpl::OnEventSdkCodeUpdateEvent(const Variant* param) {
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::OnEventSdkCodeUpdateEvent"), [&] {
    if (param == nullptr) return;
    if (param->Has(kDockerIdKey)) {
      const std::string docker_id = param->GetCStr(kDockerIdKey);
      GetSDKInstance()->SetDockerId(docker_id.c_str());
    }
    const std::string sdk_code = param->GetCStr(kSdkCodeKey, "");
    KV_LOG(6, "KVLinkSdkImpl::OnEventSdkCodeUpdateEvent") << "sdk login start: sdk_code: " << RedactSecret(sdk_code);
    GetSDKInstance()->Login(sdk_code.c_str(), &KVLinkSdkImpl::KVLinkSdkLoginCallback, nullptr);
  });
}

void KVLinkSdkImpl::OnEventSdkInitEvent(const Variant* /*param*/) {
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::OnEventSdkInitEvent"), [&] {
    // The texts point into the members and stay valid until the next InitSDK.
    const KVLinkInitParam param{init_text_a_.c_str(), log_path_.c_str(), init_text_b_.c_str(), dpi_,
                                &KVLinkSdkImpl::KVLinkSdkGlobalCallback};
    const int result = GetSDKInstance()->Init(&param);
    if (result == 0) {
      kelvo_link::PostLinkNotification(kNotifyStarted, nullptr);
    } else {
      OnGlobalResult(result, "");
    }
  });
}

void KVLinkSdkImpl::OnEventSdkStopEvent(const Variant* /*param*/) {
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::OnEventSdkStopEvent"), [&] {
    DropPendingCallbacks();
    GetSDKInstance()->Stop();
  });
}

void KVLinkSdkImpl::OnEventSdkTicketUpdateEvent(const Variant* param) {
  constexpr char kFunction[] = "KVLinkSdkImpl::OnEventSdkTicketUpdateEvent";
  kelvo::GuardedCall(LogThrown(kFunction), [&] {
    if (param == nullptr) {
      KV_LOG(3, kFunction) << "param";
      return;
    }
    KV_LOG(6, kFunction) << "ticket update: " << RenderWithTicketRedacted(*param);
    if (!param->Has(kTicketKey)) {
      KV_LOG(3, kFunction) << "param no ticket";
      return;
    }
    ticket_ = param->GetCStr(kTicketKey);
  });
}

// ---- SDK results ----

void KVLinkSdkImpl::OnGlobalResult(int code, const char* message) {
  kelvo::GuardedCall(LogThrown("KVLinkSdkImpl::KVLinkSdkGlobalCallback"), [&] {
    if (code == 0) return;
    KV_LOG(6, "KVLinkSdkImpl::KVLinkSdkGlobalCallback") << OrNullptr(message);
    // The host learns only that the SDK failed, not the SDK's own code.
    const Variant data(kGlobalErrorCode);
    kelvo_link::PostLinkNotification(kNotifyResult, &data);
  });
}

void KVLinkSdkImpl::OnLoginResult(int code, const char* message) {
  constexpr char kFunction[] = "KVLinkSdkImpl::KVLinkSdkLoginCallback";
  kelvo::GuardedCall(LogThrown(kFunction), [&] {
    KV_LOG(6, kFunction) << "sdk login end: " << code;
    if (code != 0) KV_LOG(6, kFunction) << OrNullptr(message);
    const Variant data(code);
    kelvo_link::PostLinkNotification(kNotifyResult, &data);
  });
}

void KVLinkSdkImpl::OnGetWindowResult(int error_code, const char* error_message, KVLinkWindowValue window) {
  constexpr char kFunction[] = "KVLinkSdkImpl::KVLinkSdkGetWindowCallback";
  kelvo::GuardedCall(LogThrown(kFunction), [&] {
    if (error_code != 0) {
      // The pending callback waits for the next result.
      KV_LOG(3, kFunction) << "err_code:" << error_code << " " << OrNullptr(error_message);
      return;
    }
    // Taken out before it runs: it may start a new get-window request.
    std::unique_ptr<GetWindowCallback> pending = Take(get_window_callback_);
    if (!pending) {
      KV_LOG(3, kFunction) << "get_window_callback_ nullptr";
      return;
    }
    (*pending)(window);
  });
}

void KVLinkSdkImpl::OnDocCodeResult(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3,
                                    KVLinkDocCodeValue d4) {
  constexpr char kFunction[] = "KVLinkSdkImpl::KVLinkSdkGetDocCodeCallback";
  kelvo::GuardedCall(LogThrown(kFunction), [&] {
    std::unique_ptr<GetDocCodeCallback> pending = Take(get_doc_code_callback_);
    if (!pending) {
      KV_LOG(3, kFunction) << "get_doc_code_callback_ nullptr";
      return;
    }
    (*pending)(d1, d2, d3, d4);
  });
}

void KVLinkSdkImpl::OnUserInfoViewsResult(int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4,
                                          void* user_data) {
  constexpr char kFunction[] = "KVLinkSdkImpl::KVLinkSdkUserInfoViewsCallback";
  kelvo::GuardedCall(LogThrown(kFunction), [&] {
    if (user_data == nullptr) return;
    std::unique_ptr<UserInfoViewsCallback> own;
    {
      std::lock_guard<std::mutex> lock(callbacks_mutex_);
      auto found = std::find_if(user_info_views_in_flight_.begin(), user_info_views_in_flight_.end(),
                                [user_data](const auto& request) { return request.get() == user_data; });
      if (found != user_info_views_in_flight_.end()) {
        own = std::move(*found);
        user_info_views_in_flight_.erase(found);
      }
    }
    if (!own) {
      KV_LOG(3, kFunction) << "user_data unknown";
      return;
    }
    // The host's callback gets a text, never a null pointer.
    (*own)(code, message != nullptr ? message : "", v3, v4);
  });
}
