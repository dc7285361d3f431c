#include "kelvo_sdk/channel/client_ipc.h"

#include <shellapi.h>

#include <utility>
#include <vector>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/support/guarded_call.h"

namespace kvapi {
namespace {

// One counter for the process, shared by every channel; the first request
// carries 1. All requests come from the channel's one thread.
std::int64_t g_last_request_id = 0;

// The class stays registered for the process and is reused by later channels.
ATOM g_window_class = 0;

constexpr DWORD kWindowMessageDataTag = 0;

HWND FindPeerIpcWindow() { return FindWindowW(kPeerIpcWindowClass, nullptr); }

HWND FindPeerMainWindow() { return FindWindowW(kPeerMainWindowClass, kPeerMainWindowTitle); }

ATOM RegisterChannelClass() {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(WNDCLASSEXW);
  window_class.lpfnWndProc = &ClientIpc::WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kAppIpcWindowClass;
  return RegisterClassExW(&window_class);
}

// The process owning `window`; 0 when the window does not exist.
DWORD WindowProcess(HWND window) {
  DWORD process = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &process) == 0) return 0;
  return process;
}

HWND CreateChannelWindow() {
  // The class by its atom, as MAKEINTATOM would give it in wide form.
  const auto class_atom = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(g_window_class));
  return CreateWindowExW(0, class_atom, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

}  // namespace

ClientIpc::Delegate::~Delegate() = default;

void ClientIpc::ReleaseWindowClass() {
  if (g_window_class == 0) return;
  const auto class_atom = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(g_window_class));
  // Fails while a channel window still exists (a host that kept a client);
  // the class then stays, as it would without an unload.
  if (UnregisterClassW(class_atom, GetModuleHandleW(nullptr))) g_window_class = 0;
}

ClientIpc::ClientIpc() {
  if (g_window_class == 0) {
    g_window_class = RegisterChannelClass();
    if (g_window_class == 0) return;
  }
  window_ = CreateChannelWindow();
  if (window_ == nullptr && GetLastError() == ERROR_CANNOT_FIND_WND_CLASS) {
    // The class was unregistered behind the process's back: register anew.
    g_window_class = RegisterChannelClass();
    if (g_window_class == 0) return;
    window_ = CreateChannelWindow();
  }
  if (window_ == nullptr) return;
  SetLastError(0);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ClientIpc::~ClientIpc() {
  if (window_ != nullptr) {
    // No message may reach this object once destruction has begun.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

void ClientIpc::SetDelegate(Delegate* delegate) { delegate_ = delegate; }

bool ClientIpc::IsPeerRunning() {
  const bool ipc_window = FindPeerIpcWindow() != nullptr;
  const bool main_window = FindPeerMainWindow() != nullptr;
  return ipc_window || main_window;
}

bool ClientIpc::Request(const std::string& command, const std::string& content, ResponseCallback callback) {
  // A callback may drop the last owner of the channel; stay alive until done.
  const std::shared_ptr<ClientIpc> self = weak_from_this().lock();
  // The IPC window is looked for first, as sending needs it; the titled main
  // window only matters when it is missing (messenger up, its IPC not yet).
  HWND peer = FindPeerIpcWindow();
  if (peer == nullptr && FindPeerMainWindow() != nullptr) {
    Status status;
    status.error_code = kStatusPeerIpcMissing;
    if (callback) callback(std::move(status), std::string());
    return true;
  }
  // An id is spent even when nothing can be sent.
  const std::int64_t request_id = ++g_last_request_id;
  if (peer == nullptr) return false;
  if (peer != peer_window_ || peer_process_ == 0) RememberPeer(peer);
  // Stored before sending: the answer can arrive inside SendMessageW.
  pending_[request_id] = PendingRequest{std::move(callback), peer, peer_process_};
  UpdatePeerWatch();
  if (!SendTo(peer, request_id, command, content)) {
    pending_.erase(request_id);
    UpdatePeerWatch();
    return false;
  }
  return true;
}

bool ClientIpc::SendTo(HWND peer, std::int64_t request_id, const std::string& command, const std::string& content) {
  // A window handle is never shared by two live windows, so the process is
  // read again only when the messenger's window changed.
  if (peer != peer_window_ || peer_process_ == 0) RememberPeer(peer);
  const std::string envelope =
      BuildEnvelope(request_id, app_id_, command, content, keys_.current(), renewal_switch_);
  COPYDATASTRUCT data = {};
  data.dwData = kWindowMessageDataTag;
  data.cbData = static_cast<DWORD>(envelope.size());
  data.lpData = const_cast<char*>(envelope.data());
  SendMessageW(peer, WM_COPYDATA, reinterpret_cast<WPARAM>(window_), reinterpret_cast<LPARAM>(&data));
  return true;
}

bool ClientIpc::Launch(const std::string& command, PushHandler handler, ClientDelegate* delegate) {
  if (command != kCommandSchemaSelectContacts) return false;
  const std::shared_ptr<ClientIpc> self = weak_from_this().lock();
  push_handler_ = std::move(handler);
  HINSTANCE result = ShellExecuteA(nullptr, kLaunchVerb, kLaunchUrl, nullptr, nullptr, SW_SHOW);
  if (reinterpret_cast<INT_PTR>(result) <= 32) return false;
  if (delegate != nullptr) delegate->OnKelvoLaunch();
  return true;
}

void ClientIpc::ClearPushHandler() { push_handler_ = nullptr; }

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

void ClientIpc::RememberPeer(HWND peer) {
  peer_process_ = WindowProcess(peer);
  peer_window_ = peer_process_ != 0 ? peer : nullptr;
}

// Only the messenger may talk to the channel: the sending window must belong
// to the process that owns the messenger's IPC window. The remembered peer
// answers only while it still stands: the sender is that very window, or
// the window still exists and belongs to the same process (so that process
// is alive and its id was not handed to another). Anything else - a first
// message, a restarted messenger, a stranger - takes the full lookup.
bool ClientIpc::IsFromPeer(HWND sender) {
  const DWORD sender_process = WindowProcess(sender);
  if (sender_process == 0) return false;
  if (peer_process_ != 0 && sender_process == peer_process_ &&
      (sender == peer_window_ || WindowProcess(peer_window_) == peer_process_)) {
    return true;
  }
  RememberPeer(FindPeerIpcWindow());
  return peer_process_ != 0 && sender_process == peer_process_;
}

void ClientIpc::Route(DecodedEnvelope decoded) {
  if (decoded.command == kCommandSchemaSelectContacts) {
    // A copy runs: the handler may replace the stored one through Launch.
    PushHandler handler = push_handler_;
    if (handler) handler(decoded.command);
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
  std::vector<std::int64_t> orphaned;
  for (const auto& [request_id, request] : pending_) {
    if (request.peer_process == 0 || WindowProcess(request.peer) != request.peer_process) {
      orphaned.push_back(request_id);
    }
  }
  for (const std::int64_t request_id : orphaned) {
    // Looked up again: an earlier callback may have settled or added requests.
    auto entry = pending_.find(request_id);
    if (entry == pending_.end()) continue;
    ResponseCallback callback = std::move(entry->second.callback);
    pending_.erase(entry);
    Status status;
    status.error_code = kStatusPeerGone;
    if (callback) callback(std::move(status), std::string());
  }
  UpdatePeerWatch();
}

LRESULT CALLBACK ClientIpc::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kPeerWatchTimerId) {
    auto* channel = reinterpret_cast<ClientIpc*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (channel != nullptr) {
      kelvo::GuardedCall([&] { channel->OnPeerWatchTick(); });
      return 0;
    }
  }
  if (message == WM_COPYDATA) {
    auto* channel = reinterpret_cast<ClientIpc*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (channel != nullptr) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data == nullptr || data->lpData == nullptr || data->cbData == 0) return FALSE;
      if (!channel->IsFromPeer(reinterpret_cast<HWND>(wparam))) return FALSE;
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
