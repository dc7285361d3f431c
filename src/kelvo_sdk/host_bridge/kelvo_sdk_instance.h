#pragma once

// The host bridge module: turns KelvoSdk calls and the host's view-model
// notifications into calls of the messenger client, runs the session
// handshake with its timer, and answers through the host's callbacks.
// Everyone (host, view model, client, timer service) calls it one at a time
// on the thread that pumps the client's messages; it takes no lock.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "framework/view_model.h"
#include "kelvo_sdk/host_bridge/timer_callback.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "kelvo_sdk/kvapi/types.h"

class KelvoSDKInstance : public KVClinetWrapperEvent {
 public:
  using SessionCallback = std::function<void(int code, std::string message)>;

  // The process-wide instance, created on first use. It lives for the rest
  // of the process, unless the library is unloaded first (DestroyForUnload).
  static KelvoSDKInstance* GetInstance();
  // Destroys the process-wide instance, if one was made, when the library is
  // unloaded while the process goes on: its destructor withdraws the
  // view-model subscriptions and the session timer, which would otherwise
  // call into unloaded code.
  static void DestroyForUnload();

  // Public so that a test can run a fresh instance of its own; the library
  // itself only ever makes the one behind GetInstance.
  KelvoSDKInstance();
  ~KelvoSDKInstance() override;
  KelvoSDKInstance(const KelvoSDKInstance&) = delete;
  KelvoSDKInstance& operator=(const KelvoSDKInstance&) = delete;

  // KVClinetWrapperEvent.
  void FetchSession(const std::string& auth_code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnKelvoLaunch() override;

  // KelvoSdk operations.
  void PrepareSession(std::unique_ptr<SessionCallback> callback);
  void SelectContact(
      const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback);
  void SelectPrivilegedContant(const std::vector<std::string>& selected_open_user_ids,
                               const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback,
                               std::int64_t hwnd);
  void CreateChatWithMsg(std::intptr_t first, std::intptr_t second);
  void OpenExistedChatWithMsg(std::intptr_t first, std::intptr_t second);
  void SetSessionKey(const std::string& session_key);
  void SelectUserDialTicket(const kvapi::KVKSelectUserDialTicketReq& request,
                            const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback);

  // View-model notifications 560400 to 560403; a null map is ignored.
  void OnAppIdNotify(const base::variant::Variant* data);
  void OnUserNotify(const base::variant::Variant* data);
  void OnSignatureNotify(const base::variant::Variant* data);
  void OnSessionKeyNotify(const base::variant::Variant* data);

  // The session timer (id 1) fired; other ids answer E_NOTIMPL.
  HRESULT OnTimer(unsigned int timer_id);

  // For tests: the adapter the timer service is given.
  INRTimerCallback* timer_callback() const { return timer_callback_.timer_callback(); }
  bool has_pending_session_callback() const { return HasPendingSessionCallback(); }

 private:
  bool HasPendingSessionCallback() const;
  // Replaces the pending callback. One that is running stays alive until it
  // returns (NotifySession holds it), so a callback may call PrepareSession
  // from inside itself.
  void ReplaceSessionCallback(std::unique_ptr<SessionCallback> callback);
  // Calls the pending callback (if any), guarded; it stays pending.
  void NotifySession(int code, const std::string& message);
  void CancelSessionTimer();
  void StartSessionTimer();
  // framework::ViewModel::Handle with a map of one text member.
  void RequestFromHost(int code, const char* key, const std::string& value);
  void SubscribeToViewModel();
  // Undoes what construction registered with the host and the client.
  void WithdrawFromHost() noexcept;

  std::shared_ptr<SessionCallback> session_callback_;
  std::shared_ptr<framework::ViewModel> view_model_;
  // The key last handed to the client (SetSessionKey, 560403).
  std::string session_key_;
  std::shared_ptr<KVClinetWrapper> client_;
  kvapi::Config config_;
  bool initialized_ = false;
  CNRTimerCallbackPtr<KelvoSDKInstance> timer_callback_;
};
