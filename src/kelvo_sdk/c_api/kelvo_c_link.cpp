// The link bridge's C entry points: the KVLinkSdk calls, each C callback
// wrapped in the heap std::function whose ownership the bridge takes, and
// given its final call should the bridge let it go unanswered.

#include <cstdint>
#include <memory>
#include <mutex>

#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/c_api/final_call.h"
#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/kvlink_sdk.h"

using kelvo_c::FinalCall;
using kelvo_c::GuardedEntry;

namespace {

// The pending request of one kind: a newer one replaces it, so it is told
// so before the bridge lets it go.
class LatestRequest {
 public:
  // Records next as the pending request of its kind and marks the one it displaces. Only a weak
  // reference is kept, so a request already answered or released yields null from lock() and
  // nothing is marked. Example: window requests A then B; B's Replace finds A alive and sets A's
  // drop code to KELVO_RESULT_REPLACED.
  void Replace(const std::shared_ptr<FinalCall>& next) {
    std::shared_ptr<FinalCall> previous;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      previous = latest_.lock();
      latest_ = next;
    }
    // Done after the lock is released, so whatever set_drop_code does never runs while mutex_ is
    // held.
    if (previous) previous->set_drop_code(KELVO_RESULT_REPLACED);
  }

 private:
  std::mutex mutex_;
  // Weak on purpose: the owning copy lives in the callback handed to the SDK.
  std::weak_ptr<FinalCall> latest_;
};

// One registry per request kind, so a window request displaces only an earlier window request.
// Allocated and never deleted, so it stays usable even while statics are destroyed at exit.
LatestRequest& WindowRequests() {
  static LatestRequest* requests = new LatestRequest;
  return *requests;
}

LatestRequest& DocCodeRequests() {
  static LatestRequest* requests = new LatestRequest;
  return *requests;
}

// The SDK's 32-bit window value as a handle of pointer width.
std::uintptr_t AsHandle(std::uint32_t value) { return static_cast<std::uintptr_t>(value); }

}  // namespace

extern "C" {

// log_path is not checked and is passed on as given, possibly null; the other two strings are
// required.
KELVO_C_API kelvo_status KELVO_CALL kelvo_link_init(const char* first_text, const char* log_path,
                                                     const char* third_text, float scale) {
  return GuardedEntry(__func__, [&] {
    if (first_text == nullptr || third_text == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    GetKVLinkSdkInstance()->InitSDK(first_text, log_path, third_text, scale);
    return KELVO_OK;
  });
}

// KELVO_OK only says the call was made; the SDK's own result comes back through out_sdk_result.
KELVO_C_API kelvo_status KELVO_CALL kelvo_link_uninit(std::int32_t* out_sdk_result) {
  return GuardedEntry(__func__, [&] {
    if (out_sdk_result == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    *out_sdk_result = GetKVLinkSdkInstance()->UnInitSDK();
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_get_window(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                                                           std::uint32_t p4, kelvo_link_window_fn callback,
                                                           void* user) {
  return GuardedEntry(__func__, [&] {
    if (callback == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    // The unanswered path: the code with a zero handle.
    auto final_call = std::make_shared<FinalCall>([callback, user](std::int64_t code) { callback(user, code, 0); });
    // Heap callback whose ownership passes to the SDK with GetWindow; it holds a copy of
    // final_call, so after the reset below the final call lives exactly as long as this
    // std::function.
    auto* owned = new KVLinkSdk::GetWindowCallback([final_call, callback, user](KVLinkWindowValue window) {
      // Success reports code 0 and the 32-bit window widened to a pointer-width handle.
      final_call->Run([&] { callback(user, 0, AsHandle(window)); });
    });
    // Registered while final_call is certainly alive, before the local copy is dropped.
    WindowRequests().Replace(final_call);
    final_call.reset();  // the bridge's copy alone decides when it is dropped
    GetKVLinkSdkInstance()->GetWindow(p1, p2, p3, p4, owned);
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_get_doc_code(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                                                             kelvo_link_doc_code_fn callback, void* user) {
  return GuardedEntry(__func__, [&] {
    if (callback == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    auto final_call =
        std::make_shared<FinalCall>([callback, user](std::int64_t code) { callback(user, code, 0, 0, 0, 0); });
    auto* owned = new KVLinkSdk::GetDocCodeCallback(
        [final_call, callback, user](KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3,
                                     KVLinkDocCodeValue d4) {
          final_call->Run([&] { callback(user, 0, d1, d2, d3, d4); });
        });
    // Same order as the window request: register, drop the local copy, then hand the callback
    // over.
    DocCodeRequests().Replace(final_call);
    final_call.reset();
    GetKVLinkSdkInstance()->GetDocCode(p1, p2, p3, owned);
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_get_user_info_views(std::uint32_t p1, std::uint64_t meeting_id,
                                                                    std::int32_t sence, std::uint32_t p5,
                                                                    std::uint32_t p6,
                                                                    kelvo_link_user_info_views_fn callback,
                                                                    void* user) {
  return GuardedEntry(__func__, [&] {
    if (callback == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    auto final_call = std::make_shared<FinalCall>(
        [callback, user](std::int64_t code) { callback(user, code, kelvo_result_text(code), 0, 0); });
    auto* owned = new KVLinkSdk::UserInfoViewsCallback(
        [final_call, callback, user](int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4) {
          // The bridge's own "no ticket" comes without words; the SDK's codes bring theirs.
          const char* text = message != nullptr && *message != '\0' ? message : kelvo_result_text(code);
          final_call->Run([&] { callback(user, code, text, AsHandle(v3), AsHandle(v4)); });
        });
    // No LatestRequest here: user info views requests never displace one another.
    final_call.reset();
    GetKVLinkSdkInstance()->GetUserInfoViews(p1, meeting_id, sence, p5, p6, owned);
    return KELVO_OK;
  });
}

}  // extern "C"
