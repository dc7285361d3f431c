// KVLink stand-in: records what the SDK is asked and hands results back
// through the callbacks it was given, when a test or the demo host says so.

#include <mutex>
#include <utility>

#include "kvlink/ikvlink_sdk.h"
#include "kvlink/kvlink_control.h"

namespace kvlink_standin {
namespace {

// One entry per GetUserInfoViews call, kept even when the callback is null, so request numbers
// match the order of the calls.
struct UserInfoViewsRequest {
  KVLinkUserInfoViewsCallback callback = nullptr;
  void* user_data = nullptr;
};

// Shared by the SDK object and the control functions. Every field is accessed only while mutex is
// held, and callbacks read from it are invoked after the lock is released.
struct StandinState {
  std::mutex mutex;
  std::vector<LinkCall> calls;
  int init_result = 0;
  int uninit_result = 0;
  std::function<void(const LinkCall&)> hook;
  // Only the latest callback of each of these four kinds is kept; a later call replaces it, even
  // with null.
  KVLinkGlobalCallback global_callback = nullptr;
  KVLinkLoginCallback login_callback = nullptr;
  KVLinkGetWindowCallback get_window_callback = nullptr;
  KVLinkGetDocCodeCallback get_doc_code_callback = nullptr;
  std::vector<UserInfoViewsRequest> user_info_views_requests;
};

// Never destroyed: the library under test may call the SDK from its own
// static destructors, after this library's statics would be gone.
StandinState& State() {
  static StandinState* state = new StandinState;
  return *state;
}

// Null becomes nullopt, so a recorded call can tell a null pointer apart from an empty text.
std::optional<std::string> CopyText(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

std::optional<std::wstring> CopyText(const wchar_t* text) {
  if (text == nullptr) return std::nullopt;
  return std::wstring(text);
}

// Records the call and then runs the hook, if any, outside the lock.
void Record(LinkCall call, const std::function<void(StandinState&)>& remember = nullptr) {
  StandinState& state = State();
  std::function<void(const LinkCall&)> hook;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // remember runs under the same lock as the push, so a locked reader sees either both the
    // recorded call and its stored callback, or neither.
    if (remember) remember(state);
    state.calls.push_back(call);
    hook = state.hook;
  }
  // The hook gets this function's copy of the call and runs unlocked, so it may call a Deliver
  // function, which takes the lock, without deadlocking.
  if (hook) hook(call);
}

class StandinSdk final : public IKVLinkSdk {
 public:
  int Init(const KVLinkInitParam* param) override {
    LinkCall call;
    call.op = LinkOp::kInit;
    // A null param stores a null global callback, after which DeliverGlobal returns false.
    KVLinkGlobalCallback global = nullptr;
    if (param != nullptr) {
      call.has_init_param = true;
      // The texts are copied now because KVLinkInitParam is valid only for the duration of Init.
      call.first_text = CopyText(param->first_text);
      call.log_path = CopyText(param->log_path);
      call.third_text = CopyText(param->third_text);
      call.dpi = param->dpi;
      call.has_global_callback = param->global_callback != nullptr;
      global = param->global_callback;
    }
    int result = 0;
    Record(call, [&](StandinState& state) {
      state.global_callback = global;
      // init_result is not used up: every Init answers the same value until it is set again or
      // Reset runs.
      result = state.init_result;
    });
    return result;
  }

  void Stop() override {
    LinkCall call;
    call.op = LinkOp::kStop;
    Record(call);
  }

  int UnInit() override {
    LinkCall call;
    call.op = LinkOp::kUnInit;
    int result = 0;
    Record(call, [&](StandinState& state) { result = state.uninit_result; });
    return result;
  }

  void SetDockerId(const char* docker_id) override {
    LinkCall call;
    call.op = LinkOp::kSetDockerId;
    call.text = CopyText(docker_id);
    Record(call);
  }

  void Login(const char* sdk_code, KVLinkLoginCallback callback, void* user_data) override {
    LinkCall call;
    call.op = LinkOp::kLogin;
    call.text = CopyText(sdk_code);
    call.has_callback = callback != nullptr;
    call.user_data = user_data;
    Record(call, [&](StandinState& state) { state.login_callback = callback; });
  }

  void GetWindow(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3, KVLinkRequestValue p4,
                 KVLinkGetWindowCallback callback, void* user_data) override {
    LinkCall call;
    call.op = LinkOp::kGetWindow;
    call.values = {p1, p2, p3, p4};
    call.has_callback = callback != nullptr;
    call.user_data = user_data;
    Record(call, [&](StandinState& state) { state.get_window_callback = callback; });
  }

  void GetDocCode(KVLinkRequestValue p1, KVLinkRequestValue p2, KVLinkRequestValue p3,
                  KVLinkGetDocCodeCallback callback, void* user_data) override {
    LinkCall call;
    call.op = LinkOp::kGetDocCode;
    call.values = {p1, p2, p3};
    call.has_callback = callback != nullptr;
    call.user_data = user_data;
    Record(call, [&](StandinState& state) { state.get_doc_code_callback = callback; });
  }

  void GetUserInfoViews(KVLinkRequestValue p1, std::uint64_t meeting_id, int sence, KVLinkRequestValue p5,
                        KVLinkRequestValue p6, const char* ticket, KVLinkUserInfoViewsCallback callback,
                        void* user_data) override {
    LinkCall call;
    call.op = LinkOp::kGetUserInfoViews;
    // Only P1, P5 and P6 go into values; meeting_id and sence have their own fields.
    call.values = {p1, p5, p6};
    call.meeting_id = meeting_id;
    call.sence = sence;
    call.text = CopyText(ticket);
    call.has_callback = callback != nullptr;
    call.user_data = user_data;
    Record(call, [&](StandinState& state) {
      // The new request's number is its index, which equals the number of earlier requests since
      // Reset.
      state.user_info_views_requests.push_back(UserInfoViewsRequest{callback, user_data});
    });
  }
};

// Reads one stored value under the lock.
template <typename T>
T Read(T StandinState::*member) {
  StandinState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Returns a copy taken under the lock, so Calls hands back a snapshot that later calls cannot
  // change.
  return state.*member;
}

bool FindUserInfoViewsRequest(std::size_t request, UserInfoViewsRequest* found) {
  StandinState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Fails for a number not yet issued since Reset, and for a request made with a null callback.
  if (request >= state.user_info_views_requests.size()) return false;
  *found = state.user_info_views_requests[request];
  return found->callback != nullptr;
}

}  // namespace

std::vector<LinkCall> Calls() { return Read(&StandinState::calls); }

void ClearCalls() {
  StandinState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.calls.clear();
}

void Reset() {
  StandinState& state = State();
  std::function<void(const LinkCall&)> old_hook;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.calls.clear();
    state.init_result = 0;
    state.uninit_result = 0;
    old_hook = std::move(state.hook);
    state.hook = nullptr;
    state.global_callback = nullptr;
    state.login_callback = nullptr;
    state.get_window_callback = nullptr;
    state.get_doc_code_callback = nullptr;
    // Request numbering restarts at 0 after this.
    state.user_info_views_requests.clear();
  }
  // The old hook's captures are released outside the lock.
}

void SetInitResult(int result) {
  StandinState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.init_result = result;
}

void SetUnInitResult(int result) {
  StandinState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.uninit_result = result;
}

void SetCallHook(std::function<void(const LinkCall&)> hook) {
  StandinState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The previous hook is swapped into the parameter and destroyed when the parameter goes out of
  // scope, after lock_guard has released the mutex.
  std::swap(state.hook, hook);
}

bool DeliverGlobal(int code, const char* message) {
  // The callback is read under the lock and called without it, so it may call the SDK again. The
  // same holds for each Deliver function below.
  KVLinkGlobalCallback callback = Read(&StandinState::global_callback);
  if (callback == nullptr) return false;
  callback(code, message);
  return true;
}

bool DeliverLogin(int code, const char* message) {
  KVLinkLoginCallback callback = Read(&StandinState::login_callback);
  if (callback == nullptr) return false;
  callback(code, message);
  return true;
}

bool DeliverGetWindow(int error_code, const char* error_message, KVLinkWindowValue window) {
  KVLinkGetWindowCallback callback = Read(&StandinState::get_window_callback);
  if (callback == nullptr) return false;
  callback(error_code, error_message, window);
  return true;
}

bool DeliverDocCode(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3, KVLinkDocCodeValue d4) {
  KVLinkGetDocCodeCallback callback = Read(&StandinState::get_doc_code_callback);
  if (callback == nullptr) return false;
  callback(d1, d2, d3, d4);
  return true;
}

std::size_t UserInfoViewsRequestCount() {
  StandinState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.user_info_views_requests.size();
}

bool DeliverUserInfoViews(std::size_t request, int code, const char* message, KVLinkViewValue v3,
                          KVLinkViewValue v4) {
  UserInfoViewsRequest found;
  if (!FindUserInfoViewsRequest(request, &found)) return false;
  // Requests are never removed on delivery, so the same request can be answered any number of
  // times and in any order relative to others.
  found.callback(code, message, v3, v4, found.user_data);
  return true;
}

bool DeliverUserInfoViewsWithUserData(std::size_t request, int code, const char* message, KVLinkViewValue v3,
                                      KVLinkViewValue v4, void* user_data) {
  UserInfoViewsRequest found;
  if (!FindUserInfoViewsRequest(request, &found)) return false;
  // Differs from DeliverUserInfoViews only in user_data: the request's stored user data is
  // ignored.
  found.callback(code, message, v3, v4, user_data);
  return true;
}

}  // namespace kvlink_standin

extern "C" IKVLinkSdk* GetSDKInstance() {
  // Created on first use and never deleted, which matches the interface's protected destructor;
  // every call returns the same pointer.
  static kvlink_standin::StandinSdk* sdk = new kvlink_standin::StandinSdk;
  return sdk;
}
