#pragma once

// Control of the KVLink stand-in for tests and the demo host: every call the
// SDK receives is recorded with its arguments (texts copied during the call),
// the result of Init and UnInit can be set, and results can be delivered
// through the callbacks the SDK was given, in any order, any number of times.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kvlink/ikvlink_sdk.h"

namespace kvlink_standin {

enum class LinkOp { kInit, kStop, kUnInit, kSetDockerId, kLogin, kGetWindow, kGetDocCode, kGetUserInfoViews };

// One call of an IKVLinkSdk operation. Fields an operation does not take keep
// their defaults. Texts are std::nullopt when the pointer passed was null.
struct LinkCall {
  LinkOp op = LinkOp::kStop;

  // Init: whether a KVLinkInitParam was passed, and its contents.
  bool has_init_param = false;
  std::optional<std::wstring> first_text;
  std::optional<std::wstring> log_path;
  std::optional<std::wstring> third_text;
  int dpi = 0;
  bool has_global_callback = false;

  // SetDockerId: the docker id; Login: the SDK code; GetUserInfoViews: the ticket.
  std::optional<std::string> text;

  // GetWindow: P1..P4; GetDocCode: P1..P3; GetUserInfoViews: P1, P5, P6.
  std::vector<KVLinkRequestValue> values;
  std::uint64_t meeting_id = 0;  // GetUserInfoViews
  int sence = 0;                 // GetUserInfoViews

  // Login, GetWindow, GetDocCode, GetUserInfoViews.
  bool has_callback = false;
  void* user_data = nullptr;
};

// Every call since the last Reset or ClearCalls, oldest first.
KVLINK_API std::vector<LinkCall> Calls();
KVLINK_API void ClearCalls();

// Forgets calls, results and stored callbacks; Init and UnInit answer 0 again; no hook.
KVLINK_API void Reset();

KVLINK_API void SetInitResult(int result);
KVLINK_API void SetUnInitResult(int result);

// Runs after each call is recorded, inside the SDK operation and before it
// returns, outside the stand-in's lock: a hook may deliver a result at once,
// as an SDK that answers synchronously would.
KVLINK_API void SetCallHook(std::function<void(const LinkCall&)> hook);

// Deliveries call the callback of the latest operation of their kind (the
// global callback of the latest Init). Each returns false, and calls nothing,
// when no such callback was given since the last Reset.
KVLINK_API bool DeliverGlobal(int code, const char* message);
KVLINK_API bool DeliverLogin(int code, const char* message);
KVLINK_API bool DeliverGetWindow(int error_code, const char* error_message, KVLinkWindowValue window);
KVLINK_API bool DeliverDocCode(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3,
                               KVLinkDocCodeValue d4);

// Number of GetUserInfoViews calls since the last Reset; requests are numbered from 0 in that order.
KVLINK_API std::size_t UserInfoViewsRequestCount();

// Answers user-information-view request `request` with its own callback and user data.
KVLINK_API bool DeliverUserInfoViews(std::size_t request, int code, const char* message, KVLinkViewValue v3,
                                     KVLinkViewValue v4);

// Answers with the callback of request `request` but the given user data, as
// an SDK that mixes up or loses its requests' user data would.
KVLINK_API bool DeliverUserInfoViewsWithUserData(std::size_t request, int code, const char* message,
                                                 KVLinkViewValue v3, KVLinkViewValue v4, void* user_data);

}  // namespace kvlink_standin
