#include "kelvo_sdk/host_bridge/kelvo_sdk_impl.h"

#include <exception>
#include <utility>

#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"
#include "kelvo_sdk/log/log_writer.h"

// The exported interface carries no data: its special members copy nothing.
KelvoSdk::KelvoSdk() = default;
KelvoSdk::KelvoSdk(const KelvoSdk&) = default;
KelvoSdk& KelvoSdk::operator=(const KelvoSdk&) { return *this; }
KelvoSdk::~KelvoSdk() = default;

namespace {

// Runs one forwarded operation; creating the instance or the operation
// itself may throw (out of memory, a failing client), which must not reach
// the host.
template <typename Operation>
void Forward(const char* function, Operation&& operation) noexcept {
  try {
    std::forward<Operation>(operation)(*KelvoSDKInstance::GetInstance());
  } catch (const std::exception& error) {
    try {
      KV_LOG(3, function) << "failed: " << error.what();
    } catch (...) {
    }
  } catch (...) {
    try {
      KV_LOG(3, function) << "failed";
    } catch (...) {
    }
  }
}

}  // namespace

KelvoSdkImpl::~KelvoSdkImpl() = default;

void KelvoSdkImpl::PrepareSession(std::unique_ptr<SessionCallback> callback) {
  Forward("KelvoSdkImpl::PrepareSession",
          [&](KelvoSDKInstance& instance) { instance.PrepareSession(std::move(callback)); });
}

void KelvoSdkImpl::SelectContact(
    const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback) {
  Forward("KelvoSdkImpl::SelectContact",
          [&](KelvoSDKInstance& instance) { instance.SelectContact(callback); });
}

void KelvoSdkImpl::SelectPrivilegedContant(
    const std::vector<std::string>& selected_open_user_ids,
    const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback, std::int64_t hwnd) {
  Forward("KelvoSdkImpl::SelectPrivilegedContant", [&](KelvoSDKInstance& instance) {
    instance.SelectPrivilegedContant(selected_open_user_ids, callback, hwnd);
  });
}

void KelvoSdkImpl::CreateChatWithMsg(std::intptr_t first, std::intptr_t second) {
  Forward("KelvoSdkImpl::CreateChatWithMsg",
          [&](KelvoSDKInstance& instance) { instance.CreateChatWithMsg(first, second); });
}

void KelvoSdkImpl::OpenExistedChatWithMsg(std::intptr_t first, std::intptr_t second) {
  Forward("KelvoSdkImpl::OpenExistedChatWithMsg",
          [&](KelvoSDKInstance& instance) { instance.OpenExistedChatWithMsg(first, second); });
}

void KelvoSdkImpl::SetSessionKey(const std::string& session_key) {
  Forward("KelvoSdkImpl::SetSessionKey",
          [&](KelvoSDKInstance& instance) { instance.SetSessionKey(session_key); });
}

void KelvoSdkImpl::SelectUserDialTicket(
    const kvapi::KVKSelectUserDialTicketReq& request,
    const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback) {
  Forward("KelvoSdkImpl::SelectUserDialTicket",
          [&](KelvoSDKInstance& instance) { instance.SelectUserDialTicket(request, callback); });
}

namespace {
// A static object: it exists from load on and runs no code of its own.
KelvoSdkImpl g_kelvo_sdk;
}  // namespace

KelvoSdkImpl& TheKelvoSdkImpl() { return g_kelvo_sdk; }
