#pragma once

// The library's end of the window-message conversation with the messenger:
// a message-only window that receives answers as WM_COPYDATA, the table of
// requests waiting for them, the session keys and the launch by URL.
//
// Single-threaded: every operation, the window procedure and every callback
// run on the thread that constructed the channel. Callbacks can run inside
// Request (SendMessageW delivers the answer re-entrantly) and may destroy
// the channel's last shared owner; the channel keeps itself alive meanwhile.
//
// Every pending request ends in exactly one call of its callback: with the
// answer, or with kStatusPeerGone once the messenger window it was sent to
// is gone. While requests are pending (and only then) a timer on the
// channel's own window checks for that, so the report comes on the host's
// thread from its own message loop, and an idle library never wakes it.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

using ResponseCallback = std::function<void(Status, const std::string&)>;
using PushHandler = std::function<void(const std::string&)>;

class ClientIpc : public std::enable_shared_from_this<ClientIpc> {
 public:
  class Delegate {
   public:
    // The messenger renewed the session key (only with the renewal switch on).
    virtual void OnSessionKeyDidUpdate() = 0;
    virtual ~Delegate();
  };

  ClientIpc();
  ~ClientIpc();
  ClientIpc(const ClientIpc&) = delete;
  ClientIpc& operator=(const ClientIpc&) = delete;

  void SetDelegate(Delegate* delegate);

  // Whether the messenger's IPC window or its main window exists.
  static bool IsPeerRunning();
  // Unregisters the channel's window class when no channel window is left,
  // so that the library can be unloaded and loaded again in one process.
  static void ReleaseWindowClass();

  // Sends a request; its answer reaches `callback` once at most, possibly
  // before Request returns. False when nothing could be sent (no entry stays).
  bool Request(const std::string& command, const std::string& content, ResponseCallback callback);
  // Keeps `handler` for the messenger's announcement and opens its URL.
  // False when the URL could not be opened; the handler stays kept.
  bool Launch(const std::string& command, PushHandler handler, ClientDelegate* delegate);
  // Forgets the kept handler: for an operation already reported otherwise.
  void ClearPushHandler();
  // Decodes one received envelope and routes it.
  void OnMessage(const std::string& envelope);

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  bool HasSessionKey() const;
  void SetSessionKey(const std::string& key);
  void SetAppId(const std::string& app_id);

  bool DecryptWithSessionKeys(const std::string& encoded, std::string* plaintext) const;

  // How often the pending requests' messenger is checked for, while any.
  static constexpr UINT kPeerWatchIntervalMs = 500;
  static constexpr UINT_PTR kPeerWatchTimerId = 1;

  // Diagnostics.
  std::size_t PendingCount() const { return pending_.size(); }
  bool IsWatchingPeer() const { return watching_peer_; }
  HWND window() const { return window_; }
  // Off by default; nothing in the library turns it on.
  void SetRenewalSwitch(bool on) { renewal_switch_ = on; }

 private:
  // Builds the envelope and delivers it to the messenger's IPC window `peer`.
  bool SendTo(HWND peer, std::int64_t request_id, const std::string& command, const std::string& content);
  // Whether `sender` belongs to the process that owns the messenger's IPC
  // window: answered from the remembered peer when it still holds, by a
  // fresh lookup otherwise.
  bool IsFromPeer(HWND sender);
  // Remembers `peer` and its process; forgets when that cannot be read.
  void RememberPeer(HWND peer);
  void Route(DecodedEnvelope decoded);
  // Runs the timer on the channel's window exactly while requests are pending.
  void UpdatePeerWatch();
  // The timer's work: reports kStatusPeerGone to every pending request whose
  // messenger window no longer stands.
  void OnPeerWatchTick();
  void RenewSessionKey(const std::string& new_sk_content);

  HWND window_ = nullptr;
  SessionKeys keys_;
  // A request waiting for its answer, and the messenger window (and its
  // process) it was sent to: when that window goes, no answer will come.
  struct PendingRequest {
    ResponseCallback callback;
    HWND peer = nullptr;
    DWORD peer_process = 0;
  };
  std::map<std::int64_t, PendingRequest> pending_;
  bool watching_peer_ = false;
  PushHandler push_handler_;
  bool renewal_switch_ = false;
  Delegate* delegate_ = nullptr;
  std::string app_id_;
  // The messenger's IPC window as last found, and the process owning it
  // (0: none remembered). Every lookup of the window is a round trip to the
  // window system, so the sender check starts from this.
  HWND peer_window_ = nullptr;
  DWORD peer_process_ = 0;
};

}  // namespace kvapi
