// The link bridge's C entry points: the KVLinkSdk calls, each C callback
// wrapped in the heap std::function whose ownership the bridge takes.

#include <cstdint>

#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/kvlink_sdk.h"

using kelvo_c::CallHost;
using kelvo_c::GuardedEntry;

extern "C" {

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_init(const char* first_text, const char* log_path,
                                                     const char* third_text, float scale) {
  return GuardedEntry(__func__, [&] {
    if (first_text == nullptr || third_text == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    GetKVLinkSdkInstance()->InitSDK(first_text, log_path, third_text, scale);
    return KELVO_OK;
  });
}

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
    auto* owned = new KVLinkSdk::GetWindowCallback(
        [callback, user](KVLinkWindowValue window) { CallHost([&] { callback(user, window); }); });
    GetKVLinkSdkInstance()->GetWindow(p1, p2, p3, p4, owned);
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_get_doc_code(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                                                             kelvo_link_doc_code_fn callback, void* user) {
  return GuardedEntry(__func__, [&] {
    if (callback == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    auto* owned = new KVLinkSdk::GetDocCodeCallback(
        [callback, user](KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3, KVLinkDocCodeValue d4) {
          CallHost([&] { callback(user, d1, d2, d3, d4); });
        });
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
    auto* owned = new KVLinkSdk::UserInfoViewsCallback(
        [callback, user](int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4) {
          CallHost([&] { callback(user, code, message != nullptr ? message : "", v3, v4); });
        });
    GetKVLinkSdkInstance()->GetUserInfoViews(p1, meeting_id, sence, p5, p6, owned);
    return KELVO_OK;
  });
}

}  // extern "C"
