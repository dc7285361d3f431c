#pragma once

// Control of the host stand-in for tests and the demo host: set the log
// level and read the captured lines, post view-model notifications and see
// the module's requests, drive the link channel, and make view model 99 or
// link channel 33 absent. Every function accepts any thread; handlers and
// observers run on the caller's thread, outside the stand-in's lock, so they
// may call back into the stand-in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/base_export.h"
#include "base/variant/variant.h"
#include "framework/framework_export.h"

namespace host_control {

// ---- log (quorvin_base) ----

struct LogLine {
  std::string tag;
  std::string file;
  int line = 0;
  std::string function;
  int level = 0;
  std::string message;
};

constexpr int kDefaultLogLevel = 6;

QUORVIN_BASE_API void SetLogLevel(int level);
QUORVIN_BASE_API std::vector<LogLine> LogLines();
QUORVIN_BASE_API void ClearLogLines();
// Counts base::log::GetLogLevel calls (a suppressed line costs exactly one).
QUORVIN_BASE_API int GetLogLevelCalls();
// Also writes each line to stderr (for the demo).
QUORVIN_BASE_API void SetLogEcho(bool echo);
// Called with every line after it is captured; empty function: none.
QUORVIN_BASE_API void SetLogObserver(std::function<void(const LogLine&)> observer);
// Level back to kDefaultLogLevel, lines and counters cleared, no echo, no observer.
QUORVIN_BASE_API void ResetLog();

// ---- view model 99 and link channel 33 (quorvin_framework) ----

constexpr int kViewModelId = 99;
constexpr int kLinkChannelId = 33;

// Clears every record, observer and setting (log included: calls ResetLog),
// makes the view model and the link channel present again. Live
// subscriptions stay: they belong to modules that still exist.
QUORVIN_FRAMEWORK_API void Reset();

// Host failures on demand (Reset turns them off): the nth SubscribeNotify
// call from now throws std::runtime_error (0: none), and GetModuleService
// throws std::runtime_error while set.
QUORVIN_FRAMEWORK_API void SetSubscribeNotifyThrowsAt(int nth);
QUORVIN_FRAMEWORK_API void SetModuleServiceThrows(bool throws);

// Absent: GetViewModel(99) / GetChannel(33) answer null from then on.
QUORVIN_FRAMEWORK_API void SetViewModelPresent(bool present);
QUORVIN_FRAMEWORK_API void SetLinkChannelPresent(bool present);

// Delivers a notification to every subscribed, attached view model handler,
// in subscription order, as (data, null). data may be null. Returns how many
// handlers ran.
QUORVIN_FRAMEWORK_API int PostViewModelNotify(int id, const base::variant::Variant* data);

struct HandleCall {
  int code = 0;
  bool has_data = false;       // false when Handle got a null pointer
  base::variant::Variant data;  // a copy
};
QUORVIN_FRAMEWORK_API std::vector<HandleCall> HandleCalls();
// Runs inside ViewModel::Handle after the call is recorded (so it may answer
// at once, e.g. post 560403). Empty function: none.
QUORVIN_FRAMEWORK_API void SetHandleObserver(
    std::function<void(int code, const base::variant::Variant* data)> observer);

struct ViewModelCall {
  enum Kind { kSubscribeNotify, kCompleteSubscribe, kClearNotify, kDetachViewModel };
  Kind kind = kSubscribeNotify;
  int attachment = 0;  // serial number of the attachment, from 1
  int arg = 0;         // notify id for kSubscribeNotify, flags for kCompleteSubscribe, else 0
};
QUORVIN_FRAMEWORK_API std::vector<ViewModelCall> ViewModelCalls();
// Live handlers for that notify id over all attached view models.
QUORVIN_FRAMEWORK_API int ViewModelSubscriberCount(int notify_id);

// Link channel: what the module posts, and events the host sends it.
struct LinkNotification {
  int id = 0;
  bool has_data = false;
  base::variant::Variant data;  // a copy
  int flags = 0;                // PostEvent's third argument
};
QUORVIN_FRAMEWORK_API std::vector<LinkNotification> LinkNotifications();
// Called inside PostEvent after the notification is recorded. Empty: none.
QUORVIN_FRAMEWORK_API void SetLinkObserver(
    std::function<void(int id, const base::variant::Variant* data)> observer);

struct LinkSubscription {
  int id = 0;
  std::int64_t owner = 0;
};
// Live subscriptions, in subscription order.
QUORVIN_FRAMEWORK_API std::vector<LinkSubscription> LinkSubscriptions();
// Owners passed to UnsubscribeAll, in call order.
QUORVIN_FRAMEWORK_API std::vector<std::int64_t> UnsubscribeAllCalls();
// Delivers an event to every live subscriber of id, in subscription order.
// Returns how many handlers ran.
QUORVIN_FRAMEWORK_API int PostLinkEvent(int id, const base::variant::Variant* data);

}  // namespace host_control
