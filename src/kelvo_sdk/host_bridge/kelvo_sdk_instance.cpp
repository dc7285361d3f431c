// KelvoSDKInstance: construction and teardown, the view-model notifications,
// the session handshake and the contact commands. One file, so that every
// line this module logs names the same source file.

#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include "framework/module/module_service.h"
#include "kelvo_sdk/client/reply_parsers.h"
#include "kelvo_sdk/host_bridge/host_ids.h"
#include "kelvo_sdk/log/log_writer.h"
#include "kelvo_sdk/log/redact.h"
#include "kelvo_sdk/support/guarded_call.h"

namespace ids = kelvo::host_ids;
using base::variant::Variant;
using base::variant::VariantType;

namespace {

std::shared_ptr<framework::ViewModel> FetchViewModel() {
  framework::module::IModuleService* service = framework::module::GetModuleService();
  framework::module::IModuleContext* context = service ? service->GetContext() : nullptr;
  return context ? context->GetViewModel(ids::kViewModel) : nullptr;
}

// Calls into the host's code (its callbacks, its view model) run guarded;
// what the host threw is logged under the caller's name.
auto LogHostThrow(const char* function) { return kelvo::logging::LogThrown(function, "host code threw"); }

}  // namespace

namespace {
// Set once the process-wide instance exists; read at unload.
std::atomic<KelvoSDKInstance*> g_process_instance{nullptr};
}  // namespace

KelvoSDKInstance* KelvoSDKInstance::GetInstance() {
  // Kept until the library is unloaded (DestroyForUnload): the client and
  // the timer service may call it until then. A constructor that throws leaves the
  // static uninitialised, so the next call tries again.
  static KelvoSDKInstance* const instance = [] {
    auto* made = new KelvoSDKInstance();
    g_process_instance.store(made);
    return made;
  }();
  return instance;
}

void KelvoSDKInstance::DestroyForUnload() { delete g_process_instance.exchange(nullptr); }

KelvoSDKInstance::KelvoSDKInstance() : timer_callback_(this) {
  client_ = KVClinetWrapper::SharedInstance();
  client_->AddObserver(this);
  try {
    view_model_ = FetchViewModel();
    if (view_model_) SubscribeToViewModel();
    timer_callback_.BindOnTimer(this, &KelvoSDKInstance::OnTimer);
  } catch (...) {
    // No destructor runs for an object that never finished: withdraw here
    // what was registered, so that the next attempt starts clean.
    WithdrawFromHost();
    throw;
  }
}

KelvoSDKInstance::~KelvoSDKInstance() { WithdrawFromHost(); }

void KelvoSDKInstance::WithdrawFromHost() noexcept {
  if (view_model_) {
    kelvo::GuardedCall(LogHostThrow("KelvoSDKInstance::WithdrawFromHost"), [&] {
      view_model_->ClearNotify();
      view_model_->DetachViewModel();
    });
  }
  view_model_.reset();
  CancelSessionTimer();
  timer_callback_.Unbind();
  // The client outlives this object; it must not call a dead observer.
  client_->RemoveObserver(this);
}

void KelvoSDKInstance::SubscribeToViewModel() {
  view_model_->SubscribeNotify(
      ids::kAppIdNotify, [this](const Variant* data, const Variant*) { OnAppIdNotify(data); }, 0);
  view_model_->SubscribeNotify(
      ids::kUserNotify, [this](const Variant* data, const Variant*) { OnUserNotify(data); }, 0);
  view_model_->SubscribeNotify(
      ids::kSignatureNotify, [this](const Variant* data, const Variant*) { OnSignatureNotify(data); },
      0);
  view_model_->SubscribeNotify(
      ids::kSessionKeyNotify,
      [this](const Variant* data, const Variant*) { OnSessionKeyNotify(data); }, 0);
  view_model_->CompleteSubscribe(0);
}

// Texts are copied out of the host's map at once (GetCStr never yields null;
// an absent key or a member of another type reads as "" or 0).

void KelvoSDKInstance::OnAppIdNotify(const Variant* data) {
  if (!data) return;
  config_.appid = data->GetCStr("kelvo_appid");
}

void KelvoSDKInstance::OnUserNotify(const Variant* data) {
  if (!data) return;
  config_.open_userid = data->GetCStr("kelvo_open_userid");
  // "kelvo_session_key_desktop" is not taken: the client hears of a key only
  // from 560403 or SetSessionKey, and a session is ready only when the
  // client holds one (PrepareSession).
}

void KelvoSDKInstance::OnSignatureNotify(const Variant* data) {
  if (!data) return;
  config_.timestamp = data->GetInt32("timestamp");
  config_.noncestr = data->GetCStr("noncestr");
  config_.signature = data->GetCStr("signature");
  // A copy: the client's answer may arrive inside Init and lead the host to
  // post further notifications that change config_.
  const kvapi::Config config = config_;
  client_->Init(config);
  initialized_ = true;
}

bool KelvoSDKInstance::HasPendingSessionCallback() const {
  return session_callback_ && *session_callback_;
}

void KelvoSDKInstance::ReplaceSessionCallback(std::unique_ptr<SessionCallback> callback) {
  if (callback && !*callback) callback.reset();
  session_callback_ = std::move(callback);
}

void KelvoSDKInstance::NotifySession(int code, const std::string& message) {
  // Held for the call: the callback may replace itself through PrepareSession.
  const std::shared_ptr<SessionCallback> callback = session_callback_;
  if (!callback) return;
  kelvo::GuardedCall(LogHostThrow("KelvoSDKInstance::NotifySession"), [&] { (*callback)(code, message); });
}

void KelvoSDKInstance::CancelSessionTimer() {
  if (INRTimerCallback* adapter = timer_callback_.timer_callback()) {
    NRTimer::EraseTimerCallback(adapter, ids::kSessionTimerId);
  }
}

void KelvoSDKInstance::StartSessionTimer() {
  if (INRTimerCallback* adapter = timer_callback_.timer_callback()) {
    NRTimer::SetTimeout(ids::kSessionTimeoutMs, adapter, ids::kSessionTimerId);
  }
}

void KelvoSDKInstance::RequestFromHost(int code, const char* key, const std::string& value) {
  // Held here too: the host may answer inside Handle.
  std::shared_ptr<framework::ViewModel> view_model = view_model_;
  if (!view_model) return;
  Variant data(VariantType::kMap);
  data[key] = Variant(value);
  kelvo::GuardedCall(LogHostThrow("KelvoSDKInstance::RequestFromHost"), [&] { view_model->Handle(code, &data); });
}

// ---- The session handshake ----
//
// PrepareSession asks the host for a session key (request 2), the client's
// FetchSession turns the messenger's key code into an auth-code request (1),
// and notification 560403 brings the key. A one-shot 3000 ms timer bounds the
// wait. The pending callback hears every outcome until the key arrives or the
// next PrepareSession replaces it.

void KelvoSDKInstance::PrepareSession(std::unique_ptr<SessionCallback> callback) {
  ReplaceSessionCallback(std::move(callback));
  if (!HasPendingSessionCallback()) return;
  if (config_.open_userid.empty()) {
    NotifySession(ids::kSessionNoOpenUserId, "");
    return;
  }
  if (session_key_.empty() || !initialized_) {
    // Restart from zero: a second PrepareSession gets the full wait.
    CancelSessionTimer();
    StartSessionTimer();
    const std::string open_userid = config_.open_userid;
    RequestFromHost(ids::kSessionKeyRequest, "open_userid", open_userid);
    return;
  }
  NotifySession(ids::kSessionOk, "");
}

void KelvoSDKInstance::SetSessionKey(const std::string& session_key) {
  const std::string key = session_key;
  KV_LOG(6, "KelvoSDKInstance::SetSessionKey") << "new session_key is :" << RedactSecret(key);
  client_->SetSessionKey(key);
  session_key_ = key;
}

void KelvoSDKInstance::OnSessionKeyNotify(const base::variant::Variant* data) {
  if (!data || !HasPendingSessionCallback()) return;
  session_key_ = data->GetCStr("session_key");
  const std::string key = session_key_;
  client_->SetSessionKey(key);
  // The wait is over: a timer left running would later tell the host of a
  // timeout that never happened. Cancelled before the call, so that a
  // PrepareSession from inside the callback keeps its own timer.
  CancelSessionTimer();
  const std::weak_ptr<SessionCallback> answered = session_callback_;
  NotifySession(ids::kSessionOk, "");
  // Only the callback that was answered ends here; one it installed through
  // PrepareSession stays pending.
  if (session_callback_ == answered.lock()) ReplaceSessionCallback(nullptr);
}

HRESULT KelvoSDKInstance::OnTimer(unsigned int timer_id) {
  if (timer_id != ids::kSessionTimerId) return E_NOTIMPL;
  KV_LOG(6, "KelvoSDKInstance::OnTimer") << "init kvapi timeout ";
  NotifySession(ids::kSessionTimeout, "");
  return S_OK;
}

void KelvoSDKInstance::FetchSession(const std::string& auth_code, const kvapi::Status& status,
                                    const std::function<bool(const std::string&)>&) {
  // Copies: the client's objects behind these references may change while
  // the host's callback runs.
  const std::string code = auth_code;
  const std::int64_t error_code = status.error_code;
  const std::string error_message = status.error_message;
  KV_LOG(6, "KelvoSDKInstance::FetchSession")
      << "fetch kvapi error_code " << error_code << ", code : " << RedactSecret(code);
  CancelSessionTimer();
  if (error_code != 0) {
    // The callback's code is an int, narrowed as the selection records are:
    // a failure never reads as success.
    NotifySession(kvapi::NarrowErrorCode(error_code), error_message);
    return;
  }
  RequestFromHost(ids::kAuthCodeRequest, "auth_code", code);
}

void KelvoSDKInstance::OnKelvoLaunch() {
  KV_LOG(6, "KelvoSDKInstance::OnKelvoLaunch") << "on kelvo launch";
  if (!HasPendingSessionCallback()) return;
  CancelSessionTimer();
  NotifySession(ids::kSessionLaunched, "");
}

// ---- Contact and chat commands ----
//
// Selections forward to the messenger client; the client's answer goes to the
// host's callback unchanged. A host that passed an empty callback gets its
// selection made but hears nothing, instead of a bad_function_call thrown
// inside the client's window procedure.

void KelvoSDKInstance::SelectContact(
    const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback) {
  if (!callback) KV_LOG(3, "KelvoSDKInstance::SelectContact") << "empty callback";
  auto forward = [callback](kvapi::Status status, const std::vector<kvapi::ContactNode>& contacts) {
    if (!callback) return;
    kelvo::GuardedCall(LogHostThrow("KelvoSDKInstance::SelectContact"), [&] { callback(std::move(status), contacts); });
  };
  const kvapi::Config config = config_;
  client_->SelectContact(config, forward);
}

void KelvoSDKInstance::SelectPrivilegedContant(
    const std::vector<std::string>& selected_open_user_ids,
    const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback, std::int64_t hwnd) {
  KV_LOG(6, "KelvoSDKInstance::SelectPrivilegedContant")
      << "login openid: " << config_.open_userid
      << ", selected openid count: " << static_cast<std::uint64_t>(selected_open_user_ids.size());
  if (!callback) KV_LOG(3, "KelvoSDKInstance::SelectPrivilegedContant") << "empty callback";
  kvapi::KVKSelectPrivilegedContactReq request;
  request.login_open_userid = config_.open_userid;
  request.selected_open_user_ids = selected_open_user_ids;
  request.hwnd = hwnd;
  auto forward = [callback](kvapi::KVKSelectPrivilegedContactResp& response) {
    if (!callback) return;
    kelvo::GuardedCall(LogHostThrow("KelvoSDKInstance::SelectPrivilegedContant"), [&] { callback(response); });
  };
  client_->KVKSelectPrivilegedContact(request, forward);
}

void KelvoSDKInstance::SelectUserDialTicket(
    const kvapi::KVKSelectUserDialTicketReq& request,
    const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback) {
  if (!callback) KV_LOG(3, "KelvoSDKInstance::SelectUserDialTicket") << "empty callback";
  auto forward = [callback](kvapi::KVKSelectUserDialTicketResp& response) {
    if (!callback) return;
    kelvo::GuardedCall(LogHostThrow("KelvoSDKInstance::SelectUserDialTicket"), [&] { callback(response); });
  };
  const kvapi::KVKSelectUserDialTicketReq copy = request;
  client_->KVKSelectUserDialTicketReq(copy, forward);
}

void KelvoSDKInstance::CreateChatWithMsg(std::intptr_t, std::intptr_t) {
  KV_LOG(1, "KelvoSDKInstance::CreateChatWithMsg") << "zib not support";
}

void KelvoSDKInstance::OpenExistedChatWithMsg(std::intptr_t, std::intptr_t) {
  KV_LOG(1, "KelvoSDKInstance::OpenExistedChatWithMsg") << "zib not support";
}
