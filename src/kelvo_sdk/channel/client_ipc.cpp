#include "kelvo_sdk/channel/client_ipc.h"

#include <shellapi.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/result_text.h"
#include "kelvo_sdk/support/guarded_call.h"

namespace kvapi {
namespace {

// One counter for the process, shared by every channel on every thread; the
// first request carries 1.
std::atomic<std::int64_t> g_last_request_id{0};

std::atomic<std::size_t> g_live_channels{0};

constexpr DWORD kWindowMessageDataTag = 0;

// The channel whose SendMessageW is in progress on this thread: the answer
// that arrives inside it reaches that channel without reading its window's
// user data (a window-system call).
thread_local ClientIpc* t_sending_channel = nullptr;

class SendingChannel {
 public:
  explicit SendingChannel(ClientIpc* channel) : previous_(t_sending_channel) { t_sending_channel = channel; }
  ~SendingChannel() { t_sending_channel = previous_; }
  SendingChannel(const SendingChannel&) = delete;
  SendingChannel& operator=(const SendingChannel&) = delete;

 private:
  ClientIpc* previous_;
};

// The channel that owns `window`.
ClientIpc* ChannelOf(HWND window) {
  ClientIpc* sending = t_sending_channel;
  if (sending != nullptr && sending->window() == window) return sending;
  return reinterpret_cast<ClientIpc*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The module this code lives in. The class is registered under it, not
// under the executable: another copy of this code in the process (a second
// library built from it) then registers a class of its own, with its own
// window procedure, under the same name.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ClientIpc::WindowProc), &module);
  return module;
}

// The window class, registered once per module for every thread that makes
// a channel; kept until the module unloads.
class ChannelWindowClass {
 public:
  // A new message-only window of the class, registering the class first
  // when needed; null when either fails.
  HWND NewWindow() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (atom_ == 0 && !Register()) return nullptr;
    HWND window = Create();
    if (window == nullptr && GetLastError() == ERROR_CANNOT_FIND_WND_CLASS) {
      // The class was unregistered behind the module's back: register anew.
      if (!Register()) return nullptr;
      window = Create();
    }
    return window;
  }

  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (atom_ == 0) return;
    // Fails while a channel window still exists (a host that kept a client);
    // the class then stays, as it would without an unload.
    if (UnregisterClassW(AtomName(), instance_)) atom_ = 0;
  }

 private:
  bool Register() {
    instance_ = OwnModule();
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(WNDCLASSEXW);
    window_class.lpfnWndProc = &ClientIpc::WindowProc;
    window_class.hInstance = instance_;
    window_class.lpszClassName = kAppIpcWindowClass;
    atom_ = RegisterClassExW(&window_class);
    return atom_ != 0;
  }

  HWND Create() {
    return CreateWindowExW(0, AtomName(), nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr);
  }

  // The class by its atom, as MAKEINTATOM would give it in wide form.
  LPCWSTR AtomName() const { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom_)); }

  std::mutex mutex_;
  ATOM atom_ = 0;
  HINSTANCE instance_ = nullptr;
};

// Never destroyed: a channel may outlive the statics at process exit.
ChannelWindowClass& WindowClass() {
  static ChannelWindowClass* window_class = new ChannelWindowClass;
  return *window_class;
}

}  // namespace

ClientIpc::Delegate::~Delegate() = default;

void ClientIpc::ReleaseWindowClass() { WindowClass().Release(); }

std::size_t ClientIpc::LiveCount() { return g_live_channels.load(); }

ClientIpc::ClientIpc() {
  ++g_live_channels;
  window_ = WindowClass().NewWindow();
  if (window_ == nullptr) return;
  SetLastError(0);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ClientIpc::~ClientIpc() {
  --g_live_channels;
  if (window_ != nullptr) {
    // No message may reach this object once destruction has begun.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (t_sending_channel == this) t_sending_channel = nullptr;
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

void ClientIpc::AbandonWindow() {
  if (window_ == nullptr) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  // DestroyWindow works only on the window's own thread, which may be
  // blocked or gone: the system's procedure takes over and closes it there.
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
  PostMessageW(window_, WM_CLOSE, 0, 0);
  window_ = nullptr;
}

void ClientIpc::SetDelegate(Delegate* delegate) { delegate_ = delegate; }

bool ClientIpc::IsPeerRunning() { return PeerWindow::IsRunning(); }

bool ClientIpc::Request(const std::string& command, const std::string& content, ResponseCallback callback) {
  return Deliver(command, &content, nullptr, std::move(callback), true) != Outcome::kNoPeer;
}

bool ClientIpc::RequestIfPeerRunning(const std::string& command, const ContentMaker& make_content,
                                     ResponseCallback callback) {
  return Deliver(command, nullptr, &make_content, std::move(callback), false) != Outcome::kNoPeer;
}

ClientIpc::Outcome ClientIpc::Deliver(const std::string& command, const std::string* ready_content,
                                      const ContentMaker* make_content, ResponseCallback callback,
                                      bool spend_id_without_peer) {
  // A callback may drop the last owner of the channel; stay alive until done.
  const std::shared_ptr<ClientIpc> self = weak_from_this().lock();
  // The IPC window comes first, as sending needs it; the titled main window
  // only matters when it is missing (messenger up, its IPC not yet).
  HWND peer = peer_.ForSend();
  // Made once the messenger is known to run, as a caller that asked first
  // would make it (its "request_time" is read then).
  std::string made_content;
  const std::string* content = ready_content;
  auto make = [&] {
    if (content != nullptr) return;
    if (make_content != nullptr && *make_content) made_content = (*make_content)();
    content = &made_content;
  };
  for (bool looked_again = false;; looked_again = true) {
    if (peer == nullptr) {
      if (PeerWindow::MainWindowExists()) {
        make();
        if (callback) callback(LibraryStatus(kStatusPeerIpcMissing), std::string());
        return Outcome::kIpcMissing;
      }
      if (spend_id_without_peer) g_last_request_id.fetch_add(1);
      return Outcome::kNoPeer;
    }
    make();
    const std::int64_t request_id = g_last_request_id.fetch_add(1) + 1;
    // Stored before sending: the answer can arrive inside SendMessageW. The
    // window and its process stay with the request, so that it can be told
    // when that messenger goes without answering.
    pending_[request_id] = PendingRequest{std::move(callback), peer, peer_.process()};
    const bool delivered = SendTo(peer, request_id, command, *content) == Delivery::kDelivered;
    // Looked up only after a failed send: a request no longer pending was
    // answered inside the send, whatever the send reports afterwards, and so
    // was delivered.
    const auto entry = delivered || looked_again ? pending_.end() : pending_.find(request_id);
    if (entry == pending_.end()) {
      // Most answers arrive inside the send: the watch starts only for a
      // request still waiting, so a steady round trip costs no timer call.
      UpdatePeerWatch();
      return Outcome::kSent;
    }
    // The remembered window is gone and nobody saw this id: take the
    // callback back and decide again from a fresh lookup, exactly as if it
    // had been the first look; the id goes back unless another thread's
    // channel has taken the next one meanwhile.
    callback = std::move(entry->second.callback);
    pending_.erase(entry);
    std::int64_t last = request_id;
    g_last_request_id.compare_exchange_strong(last, request_id - 1);
    peer = peer_.LookUpAgain();
  }
}

ClientIpc::Delivery ClientIpc::SendTo(HWND peer, std::int64_t request_id, const std::string& command,
                                      const std::string& content) {
  const std::string envelope =
      BuildEnvelope(request_id, app_id_, command, content, keys_.current(), renewal_switch_);
  COPYDATASTRUCT data = {};
  data.dwData = kWindowMessageDataTag;
  data.cbData = static_cast<DWORD>(envelope.size());
  data.lpData = const_cast<char*>(envelope.data());
  LRESULT result = 0;
  {
    const PeerWindow::SendInProgress sending_to(&peer_, peer);
    const SendingChannel sending_from(this);
    SetLastError(0);
    result = SendMessageW(peer, WM_COPYDATA, reinterpret_cast<WPARAM>(window_), reinterpret_cast<LPARAM>(&data));
  }
  // The messenger's own answer is not examined; only a window that no
  // longer exists (0, with that error, and confirmed gone) counts as
  // undelivered. This costs a call only when the send failed.
  if (result == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE && !IsWindow(peer)) return Delivery::kWindowGone;
  return Delivery::kDelivered;
}

bool ClientIpc::Launch(const std::string& command, PushHandler handler, ClientDelegate* delegate,
                       std::function<void()> expired) {
  if (command != kCommandSchemaSelectContacts) return false;
  const std::shared_ptr<ClientIpc> self = weak_from_this().lock();
  push_handler_ = std::move(handler);
  launch_expired_ = std::move(expired);
  HINSTANCE result = ShellExecuteA(nullptr, kLaunchVerb, kLaunchUrl, nullptr, nullptr, SW_SHOW);
  if (reinterpret_cast<INT_PTR>(result) <= 32) return false;
  // A started messenger that never announces itself (it crashed, is too
  // old, or waits behind a prompt the user dismissed) must not leave the
  // operation waiting for ever.
  if (window_ != nullptr) SetTimer(window_, kLaunchDeadlineTimerId, launch_timeout_ms_, nullptr);
  if (delegate != nullptr) delegate->OnKelvoLaunch();
  return true;
}

void ClientIpc::ClearPushHandler() {
  push_handler_ = nullptr;
  launch_expired_ = nullptr;
  if (window_ != nullptr) KillTimer(window_, kLaunchDeadlineTimerId);
}

void ClientIpc::SetLaunchTimeout(UINT milliseconds) {
  launch_timeout_ms_ = milliseconds != 0 ? milliseconds : kDefaultLaunchTimeoutMs;
}

void ClientIpc::OnLaunchDeadline() {
  const std::shared_ptr<ClientIpc> self = weak_from_this().lock();
  std::function<void()> expired = std::exchange(launch_expired_, nullptr);
  ClearPushHandler();
  if (expired) expired();
}

void ClientIpc::OnMessage(const std::string& envelope) {
  DecodedEnvelope decoded;
  if (!DecodeEnvelope(envelope, keys_, &decoded)) return;
  const std::shared_ptr<ClientIpc> self = weak_from_this().lock();
  if (renewal_switch_) RenewSessionKey(decoded.new_sk_content);
  Route(std::move(decoded));
}

void ClientIpc::RenewSessionKey(const std::string& new_sk_content) {
  const std::string next = keys_.ExtractNewKey(new_sk_content);
  if (next.empty()) return;
  keys_.Rotate(next);
  if (delegate_ != nullptr) delegate_->OnSessionKeyDidUpdate();
}

void ClientIpc::Route(DecodedEnvelope decoded) {
  if (decoded.command == kCommandSchemaSelectContacts) {
    // One announcement per launch: taken out before it runs, so that a
    // later one (a restart, a second instance, a duplicate broadcast) finds
    // nothing, while the handler may still launch again and keep a new one.
    PushHandler handler = std::exchange(push_handler_, nullptr);
    if (!handler) return;
    ClearPushHandler();  // and with it the launch's deadline
    handler(decoded.command);
    return;
  }
  auto entry = pending_.find(decoded.respid);
  if (entry == pending_.end()) return;
  // Taken out before it runs, so that a duplicate answer arriving inside
  // the callback finds nothing.
  ResponseCallback callback = std::move(entry->second.callback);
  pending_.erase(entry);
  UpdatePeerWatch();
  if (callback) callback(decoded.status, decoded.content);
}

void ClientIpc::UpdatePeerWatch() {
  if (window_ == nullptr) return;
  const bool wanted = !pending_.empty();
  if (wanted == watching_peer_) return;
  if (wanted) {
    watching_peer_ = SetTimer(window_, kPeerWatchTimerId, kPeerWatchIntervalMs, nullptr) != 0;
  } else {
    KillTimer(window_, kPeerWatchTimerId);
    watching_peer_ = false;
  }
}

void ClientIpc::OnPeerWatchTick() {
  const std::shared_ptr<ClientIpc> self = weak_from_this().lock();
  // A window handle is not reused while its process lives, so a window that
  // still belongs to the same process is the one the request went to.
  // Requests mostly share one messenger window: each window is asked once a
  // tick (every check is a round trip to the window server).
  std::vector<std::int64_t> orphaned;
  HWND checked_peer = nullptr;
  DWORD checked_process = 0;
  bool checked_stands = false;
  for (const auto& [request_id, request] : pending_) {
    if (request.peer != checked_peer || request.peer_process != checked_process) {
      checked_peer = request.peer;
      checked_process = request.peer_process;
      checked_stands = PeerWindow::Stands(checked_peer, checked_process);
    }
    if (!checked_stands) orphaned.push_back(request_id);
  }
  for (const std::int64_t request_id : orphaned) {
    // Looked up again: an earlier callback may have settled or added requests.
    auto entry = pending_.find(request_id);
    if (entry == pending_.end()) continue;
    ResponseCallback callback = std::move(entry->second.callback);
    pending_.erase(entry);
    if (callback) callback(LibraryStatus(kStatusPeerGone), std::string());
  }
  UpdatePeerWatch();
}

LRESULT CALLBACK ClientIpc::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && (wparam == kPeerWatchTimerId || wparam == kLaunchDeadlineTimerId)) {
    if (ClientIpc* channel = ChannelOf(hwnd)) {
      const bool peer_watch = wparam == kPeerWatchTimerId;
      kelvo::GuardedCall([&] { peer_watch ? channel->OnPeerWatchTick() : channel->OnLaunchDeadline(); });
      return 0;
    }
  }
  if (message == WM_COPYDATA) {
    ClientIpc* channel = ChannelOf(hwnd);
    if (channel != nullptr) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data == nullptr || data->lpData == nullptr || data->cbData == 0) return FALSE;
      // Only the messenger may talk to the channel.
      if (!channel->peer_.IsMessenger(reinterpret_cast<HWND>(wparam))) return FALSE;
      const std::string envelope(static_cast<const char*>(data->lpData), data->cbData);
      // Nothing may unwind through the system's message dispatch.
      kelvo::GuardedCall([&] { channel->OnMessage(envelope); });
      return TRUE;
    }
  }
  return CallWindowProcW(&DefWindowProcW, hwnd, message, wparam, lparam);
}

bool ClientIpc::HasSessionKey() const { return keys_.HasCurrent(); }

void ClientIpc::SetSessionKey(const std::string& key) { keys_.Rotate(key); }

void ClientIpc::SetAppId(const std::string& app_id) { app_id_ = app_id; }

bool ClientIpc::DecryptWithSessionKeys(const std::string& encoded, std::string* plaintext) const {
  return keys_.Decrypt(encoded, plaintext);
}

}  // namespace kvapi
