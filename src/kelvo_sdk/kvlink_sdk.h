#pragma once

// KVLinkSdk: the host's face of the messenger's link SDK. Start-up values
// given here are used when the host posts the start event on its link
// channel; requests go to the SDK and their results come back through the
// callbacks passed in.

#include <cstdint>
#include <functional>

#include "kelvo_sdk/kelvo_export.h"
#include "kvlink/ikvlink_sdk.h"

class KELVO_SDK_API KVLinkSdk {
 public:
  using GetWindowCallback = std::function<void(KVLinkWindowValue window)>;
  using GetDocCodeCallback =
      std::function<void(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3, KVLinkDocCodeValue d4)>;
  using UserInfoViewsCallback =
      std::function<void(int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4)>;

  KVLinkSdk();
  KVLinkSdk(const KVLinkSdk& other);
  virtual ~KVLinkSdk();
  KVLinkSdk& operator=(const KVLinkSdk& other);

  // Keeps the start-up values; the SDK is not called here. A null text is
  // kept as an empty one. The dpi is scale x 96 in single precision,
  // truncated; a scale for which that is NaN, infinite or beyond the range of
  // int gives 96.
  virtual void InitSDK(const char* first_text, const char* log_path, const char* third_text, float scale) = 0;

  // Drops the pending get-window and get-doc-code callbacks uncalled and
  // returns what the SDK's UnInit returns (100 should the SDK throw).
  virtual int UnInitSDK() = 0;

  // Each callback is a heap object that the bridge takes ownership of; a
  // null pointer or an empty function counts as no callback. A new
  // get-window (get-doc-code) request replaces the pending one.
  virtual void GetWindow(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3, KVLinkRequestValue p4,
                         GetWindowCallback* callback) = 0;
  virtual void GetDocCode(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3,
                          GetDocCodeCallback* callback) = 0;
  // Without a stored ticket the callback answers (5, "", 0, 0) before this returns.
  virtual void GetUserInfoViews(KVLinkRequestValue p1, std::uint64_t meeting_id, int sence, KVLinkRequestValue p5,
                                KVLinkRequestValue p6, UserInfoViewsCallback* callback) = 0;
};

// The process-wide bridge; the first call creates it and subscribes it to
// the host's link channel. Never null; the caller never deletes it.
KELVO_SDK_API KVLinkSdk* GetKVLinkSdkInstance();
