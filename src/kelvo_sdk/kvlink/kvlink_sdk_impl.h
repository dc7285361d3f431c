#pragma once

// KVLinkSdkImpl: the bridge behind KVLinkSdk. It keeps the host's start-up
// values and ticket, forwards requests to the link SDK (KVLink), and turns
// the host's link-channel events (0 login, 1 start, 2 stop, 3 ticket) into SDK
// calls and the SDK's results into the host's callbacks and notifications.
//
// Host calls and channel events come on the host's thread, SDK results on
// whichever thread the SDK answers on: the pending callbacks are kept under a
// lock, taken out under it and run (or ended) outside it, so that a callback
// may start the next request. Everything else is the host's thread's alone.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "kelvo_sdk/kvlink_sdk.h"
#include "kvlink/ikvlink_sdk.h"

class KVLinkSdkImpl final : public KVLinkSdk {
 public:
  // Link-channel event ids the bridge subscribes to.
  static constexpr int kEventSdkCodeUpdate = 0;
  static constexpr int kEventSdkInit = 1;
  static constexpr int kEventSdkStop = 2;
  static constexpr int kEventSdkTicketUpdate = 3;
  // Notification ids the bridge posts.
  static constexpr int kNotifyResult = 0;
  static constexpr int kNotifyStarted = 1;
  // Code of notification kNotifyResult for a global error or a failed start
  // (and what UnInitSDK answers should the SDK throw).
  static constexpr int kGlobalErrorCode = 100;
  // Code the user-information-view callback gets when no ticket is stored.
  static constexpr int kNoTicketCode = 5;
  static constexpr int kDefaultDpi = 96;

  // The process-wide instance, made on first use (thread-safe).
  static KVLinkSdkImpl* GetInstance();

  // Public so that tests can make instances with a fresh state; the library
  // itself only ever uses GetInstance. Subscribes to the link channel.
  KVLinkSdkImpl();
  // Withdraws the subscriptions and drops pending callbacks uncalled; never
  // calls the SDK. Once the instance SDK results go to is destroyed, later
  // results are dropped.
  ~KVLinkSdkImpl() override;
  KVLinkSdkImpl(const KVLinkSdkImpl&) = delete;
  KVLinkSdkImpl& operator=(const KVLinkSdkImpl&) = delete;

  // KVLinkSdk. A null callback pointer, or one to an empty function, counts
  // as no callback: the request still goes to the SDK and its result is dropped.
  void InitSDK(const char* first_text, const char* log_path, const char* third_text, float scale) override;
  int UnInitSDK() override;
  void GetWindow(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3, KVLinkRequestValue p4,
                 GetWindowCallback* callback) override;
  void GetDocCode(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3,
                  GetDocCodeCallback* callback) override;
  void GetUserInfoViews(KVLinkRequestValue p1, std::uint64_t meeting_id, int sence, KVLinkRequestValue p5,
                        KVLinkRequestValue p6, UserInfoViewsCallback* callback) override;

  // Link-channel events.
  void OnEventSdkCodeUpdateEvent(const base::variant::Variant* param);
  void OnEventSdkInitEvent(const base::variant::Variant* param);
  void OnEventSdkStopEvent(const base::variant::Variant* param);
  void OnEventSdkTicketUpdateEvent(const base::variant::Variant* param);

  // Entries the SDK calls with its results. They reach the instance that
  // results go to (GetInstance's) and drop the result once it is destroyed.
  static void KVLinkSdkGlobalCallback(int code, const char* message);
  static void KVLinkSdkLoginCallback(int code, const char* message);
  static void KVLinkSdkGetWindowCallback(int error_code, const char* error_message, KVLinkWindowValue window);
  static void KVLinkSdkGetDocCodeCallback(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3,
                                          KVLinkDocCodeValue d4);
  static void KVLinkSdkUserInfoViewsCallback(int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4,
                                             void* user_data);

  // Sends the SDK's results to `target` instead of GetInstance's instance
  // (null: back to GetInstance's), so that a test can drive a fresh instance
  // through the real SDK entries.
  static void RouteResultsForTesting(KVLinkSdkImpl* target);

  // The dpi handed to the SDK for a scale: scale x 96 in single precision,
  // truncated toward zero; 96 when that is NaN, infinite or beyond int.
  static int DpiForScale(float scale);

  int dpi() const { return dpi_; }
  const std::string& ticket() const { return ticket_; }

 private:
  // The instance SDK results go to; null once it has been destroyed.
  static KVLinkSdkImpl* ResultTarget();

  std::int64_t OwnerKey() const;
  void SubscribeToLinkChannel();

  // Result handlers behind the entries.
  static void OnGlobalResult(int code, const char* message);
  static void OnLoginResult(int code, const char* message);
  void OnGetWindowResult(int error_code, const char* error_message, KVLinkWindowValue window);
  void OnDocCodeResult(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3, KVLinkDocCodeValue d4);
  void OnUserInfoViewsResult(int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4,
                             void* user_data);

  // Takes a pending callback out of its slot, under the lock.
  template <typename Callback>
  std::unique_ptr<Callback> Take(std::unique_ptr<Callback>& slot);
  // Ends the pending get-window and get-doc-code callbacks uncalled.
  void DropPendingCallbacks();

  std::mutex callbacks_mutex_;
  std::unique_ptr<GetWindowCallback> get_window_callback_;
  std::unique_ptr<GetDocCodeCallback> get_doc_code_callback_;
  std::wstring log_path_;
  std::wstring init_text_a_;
  std::wstring init_text_b_;
  int dpi_ = kDefaultDpi;
  std::string ticket_;
  // User-information-view requests in flight. Each callback's address is its
  // request's user data; keeping them here lets a result with user data we
  // never gave out be refused instead of called.
  std::vector<std::unique_ptr<UserInfoViewsCallback>> user_info_views_in_flight_;
  // The link channel keeps our event handlers; they hold this object weakly,
  // so they reach it only while it lives, also when it could not unsubscribe
  // them (channel absent). Non-owning, since a static has no shared owner to
  // take weak references from (the instance is a static, or a test's own);
  // released first thing in the destructor.
  std::shared_ptr<KVLinkSdkImpl> self_ = std::shared_ptr<KVLinkSdkImpl>(this, [](KVLinkSdkImpl*) {});
};
