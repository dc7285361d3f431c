#pragma once

// The messenger's link SDK as KVLink exports it: one factory function and an
// interface object whose operations are virtual calls in a fixed slot order.
// The layout of KVLinkInitParam and the callback parameter lists are shared
// with every user of the SDK, so nothing here may be reordered.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#  if defined(KVLINK_BUILDING)
#    define KVLINK_API __declspec(dllexport)
#  else
#    define KVLINK_API __declspec(dllimport)
#  endif
#else
#  define KVLINK_API __attribute__((visibility("default")))
#endif

// Opaque 32-bit values that pass between the host and the SDK unchanged;
// nobody in between reads them.
using KVLinkWindowValue = std::uint32_t;     // the window a get-window request yields
using KVLinkDocCodeValue = std::uint32_t;    // one of the four parts of a doc-code result
using KVLinkRequestValue = std::uint32_t;    // an argument of a get-window, get-doc-code or user-information-view request
using KVLinkViewValue = std::uint32_t;       // one of the two values of a user-information-view result

// Plain functions the SDK calls when a result is ready.
using KVLinkGlobalCallback = void (*)(int code, const char* message);
using KVLinkLoginCallback = void (*)(int code, const char* message);
using KVLinkGetWindowCallback = void (*)(int error_code, const char* error_message, KVLinkWindowValue window);
using KVLinkGetDocCodeCallback = void (*)(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3,
                                          KVLinkDocCodeValue d4);
using KVLinkUserInfoViewsCallback = void (*)(int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4,
                                             void* user_data);

// Start-up values for Init, valid for the duration of that call only.
struct KVLinkInitParam {
  const wchar_t* first_text;             // zero-terminated
  const wchar_t* log_path;               // zero-terminated
  const wchar_t* third_text;             // zero-terminated
  int dpi;
  KVLinkGlobalCallback global_callback;  // errors that belong to no single request
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(void*) == 4, "the 32-bit build has 4-byte pointers");
static_assert(offsetof(KVLinkInitParam, first_text) == 0, "KVLinkInitParam layout");
static_assert(offsetof(KVLinkInitParam, log_path) == 4, "KVLinkInitParam layout");
static_assert(offsetof(KVLinkInitParam, third_text) == 8, "KVLinkInitParam layout");
static_assert(offsetof(KVLinkInitParam, dpi) == 12, "KVLinkInitParam layout");
static_assert(offsetof(KVLinkInitParam, global_callback) == 16, "KVLinkInitParam layout");
static_assert(sizeof(KVLinkInitParam) == 20, "KVLinkInitParam layout");
#endif

// The SDK's process-wide object. Slot 0 is Init: the interface has no virtual
// destructor, and its users never delete it.
class IKVLinkSdk {
 public:
  virtual int Init(const KVLinkInitParam* param) = 0;                       // 0 when the SDK started
  virtual void Stop() = 0;
  virtual int UnInit() = 0;
  virtual void SetDockerId(const char* docker_id) = 0;
  virtual void Login(const char* sdk_code, KVLinkLoginCallback callback, void* user_data) = 0;
  virtual void GetWindow(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3,
                         KVLinkRequestValue p4, KVLinkGetWindowCallback callback, void* user_data) = 0;
  virtual void GetDocCode(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3,
                          KVLinkGetDocCodeCallback callback, void* user_data) = 0;
  virtual void GetUserInfoViews(KVLinkRequestValue p1, std::uint64_t meeting_id, int sence,
                                KVLinkRequestValue p5, KVLinkRequestValue p6, const char* ticket,
                                KVLinkUserInfoViewsCallback callback, void* user_data) = 0;

 protected:
  ~IKVLinkSdk() = default;
};

// Returns the SDK's process-wide object, the same one on every call.
extern "C" KVLINK_API IKVLinkSdk* GetSDKInstance();
