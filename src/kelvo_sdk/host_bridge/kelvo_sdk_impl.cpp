#include "kelvo_sdk/host_bridge/kelvo_sdk_impl.h"

#include <utility>

#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"
#include "kelvo_sdk/log/log_writer.h"
#include "kelvo_sdk/support/guarded_call.h"

// The exported interface carries no data: its special members copy nothing.
KelvoSdk::KelvoSdk() = default;
KelvoSdk::KelvoSdk(const KelvoSdk&) = default;
KelvoSdk& KelvoSdk::operator=(const KelvoSdk&) { return *this; }
KelvoSdk::~KelvoSdk() = default;

namespace {

// Creating the instance or running the operation may throw (out of memory,
// a failing client), which must not reach the host: each operation runs
// guarded and a failure is logged under its name.
auto LogFailure(const char* function) { return kelvo::logging::LogThrown(function, "failed"); }

}  // namespace

KelvoSdkImpl::~KelvoSdkImpl() = default;

void KelvoSdkImpl::PrepareSession(std::unique_ptr<SessionCallback> callback) {
  kelvo::GuardedCall(LogFailure("KelvoSdkImpl::PrepareSession"), [&] {
    KelvoSDKInstance::GetInstance()->PrepareSession(std::move(callback));
  });
}

void KelvoSdkImpl::SelectContact(
    const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback) {
  kelvo::GuardedCall(LogFailure("KelvoSdkImpl::SelectContact"), [&] {
    KelvoSDKInstance::GetInstance()->SelectContact(callback);
  });
}

void KelvoSdkImpl::SelectPrivilegedContant(
    const std::vector<std::string>& selected_open_user_ids,
    const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback, std::int64_t hwnd) {
  kelvo::GuardedCall(LogFailure("KelvoSdkImpl::SelectPrivilegedContant"), [&] {
    KelvoSDKInstance::GetInstance()->SelectPrivilegedContant(selected_open_user_ids, callback, hwnd);
  });
}

void KelvoSdkImpl::CreateChatWithMsg(std::intptr_t first, std::intptr_t second) {
  kelvo::GuardedCall(LogFailure("KelvoSdkImpl::CreateChatWithMsg"), [&] {
    KelvoSDKInstance::GetInstance()->CreateChatWithMsg(first, second);
  });
}

void KelvoSdkImpl::OpenExistedChatWithMsg(std::intptr_t first, std::intptr_t second) {
  kelvo::GuardedCall(LogFailure("KelvoSdkImpl::OpenExistedChatWithMsg"), [&] {
    KelvoSDKInstance::GetInstance()->OpenExistedChatWithMsg(first, second);
  });
}

void KelvoSdkImpl::SetSessionKey(const std::string& session_key) {
  kelvo::GuardedCall(LogFailure("KelvoSdkImpl::SetSessionKey"), [&] {
    KelvoSDKInstance::GetInstance()->SetSessionKey(session_key);
  });
}

void KelvoSdkImpl::SelectUserDialTicket(
    const kvapi::KVKSelectUserDialTicketReq& request,
    const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback) {
  kelvo::GuardedCall(LogFailure("KelvoSdkImpl::SelectUserDialTicket"), [&] {
    KelvoSDKInstance::GetInstance()->SelectUserDialTicket(request, callback);
  });
}

namespace {
// A static object: it exists from load on and runs no code of its own.
KelvoSdkImpl g_kelvo_sdk;
}  // namespace

KelvoSdkImpl& TheKelvoSdkImpl() { return g_kelvo_sdk; }
