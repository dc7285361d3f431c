#pragma once

// The host bridge module as the host sees it. Every answer comes through
// the callback of the call, possibly before the call returns; callbacks run
// on the thread that pumps the messenger client's messages.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_export.h"
#include "kelvo_sdk/kvapi/types.h"

class KELVO_SDK_API KelvoSdk {
 public:
  using SessionCallback = std::function<void(int code, std::string message)>;

  KelvoSdk();
  KelvoSdk(const KelvoSdk& other);
  KelvoSdk& operator=(const KelvoSdk& other);
  virtual ~KelvoSdk();

  // Answers 0 once a session key is available, 4 when the host has not
  // supplied one within 3000 ms, 48004 when the messenger was just launched,
  // 630004 without an open user id, or the client's own failure. The
  // callback stays pending (and may hear more than one code) until the key
  // arrives or the next PrepareSession replaces it.
  virtual void PrepareSession(std::unique_ptr<SessionCallback> callback) = 0;
  virtual void SelectContact(
      const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback) = 0;
  virtual void SelectPrivilegedContant(
      const std::vector<std::string>& selected_open_user_ids,
      const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback,
      std::int64_t hwnd) = 0;
  // Not supported: both only leave a log line.
  virtual void CreateChatWithMsg(std::intptr_t first, std::intptr_t second) = 0;
  virtual void OpenExistedChatWithMsg(std::intptr_t first, std::intptr_t second) = 0;
  virtual void SetSessionKey(const std::string& session_key) = 0;
  virtual void SelectUserDialTicket(
      const kvapi::KVKSelectUserDialTicketReq& request,
      const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback) = 0;
};

// Always the same instance; the caller never deletes it.
KELVO_SDK_API KelvoSdk* GetKelvoSdkInstance();
