#pragma once

// The static object behind KelvoSdk. It holds nothing; every operation
// forwards to the process-wide KelvoSDKInstance, creating it on the first
// call, and no exception leaves it.

#include "kelvo_sdk/kelvo_sdk.h"

class KelvoSdkImpl final : public KelvoSdk {
 public:
  KelvoSdkImpl() = default;
  ~KelvoSdkImpl() override;

  void PrepareSession(std::unique_ptr<SessionCallback> callback) override;
  void SelectContact(
      const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback) override;
  void SelectPrivilegedContant(const std::vector<std::string>& selected_open_user_ids,
                               const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback,
                               std::int64_t hwnd) override;
  void CreateChatWithMsg(std::intptr_t first, std::intptr_t second) override;
  void OpenExistedChatWithMsg(std::intptr_t first, std::intptr_t second) override;
  void SetSessionKey(const std::string& session_key) override;
  void SelectUserDialTicket(const kvapi::KVKSelectUserDialTicketReq& request,
                            const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback) override;
};

// The one KelvoSdkImpl of the library.
KelvoSdkImpl& TheKelvoSdkImpl();
