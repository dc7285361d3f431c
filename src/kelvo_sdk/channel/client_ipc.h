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
// A launch is watched the same way: the messenger it started has until the
// launch deadline to announce itself.
//
// Channels on several threads may exist at once (one per thread): the
// request ids and the window class are the only state they share, and both
// are safe to use from any thread.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/channel/peer_window.h"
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
  // Channels alive in the process, on every thread.
  static std::size_t LiveCount();

  // For an unload on another thread than the channel's: the window loses
  // this code's window procedure and closes on its own thread, and the
  // channel forgets it.
  void AbandonWindow();

  // False when the channel's window could not be made: nothing can be
  // answered, so nothing should be asked.
  bool HasWindow() const { return window_ != nullptr; }

  // Sends a request; its answer reaches `callback` once at most, possibly
  // before Request returns. False when nothing could be sent (no entry stays).
  bool Request(const std::string& command, const std::string& content, ResponseCallback callback);
  // Request for a caller that starts the messenger when it does not run:
  // false, with no id spent, `make_content` not called and `callback`
  // dropped uncalled, when neither of the messenger's windows exists.
  // Otherwise what Request does with the content made once, in one step:
  // the send to the remembered window is itself the test that the messenger
  // still runs, so the steady operation makes one window call.
  using ContentMaker = std::function<std::string()>;
  bool RequestIfPeerRunning(const std::string& command, const ContentMaker& make_content, ResponseCallback callback);
  // Keeps `handler` for the messenger's next announcement and opens its
  // URL. The handler runs once, for the first announcement only. When none
  // comes within the launch deadline, the handler is dropped and `expired`
  // runs instead. False when the URL could not be opened; the handler stays
  // kept (ClearPushHandler forgets it).
  bool Launch(const std::string& command, PushHandler handler, ClientDelegate* delegate,
              std::function<void()> expired = nullptr);
  // Forgets the kept handler and its deadline: for an operation already
  // reported otherwise.
  void ClearPushHandler();
  // How long a launched messenger has to announce itself; 0 restores the
  // default.
  void SetLaunchTimeout(UINT milliseconds);
  static constexpr UINT kDefaultLaunchTimeoutMs = 30000;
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
  static constexpr UINT_PTR kLaunchDeadlineTimerId = 2;

  // Diagnostics.
  std::size_t PendingCount() const { return pending_.size(); }
  bool IsWatchingPeer() const { return watching_peer_; }
  HWND window() const { return window_; }
  // Off by default; nothing in the library turns it on.
  void SetRenewalSwitch(bool on) { renewal_switch_ = on; }

 private:
  // How a message to the messenger's IPC window went.
  enum class Delivery {
    kDelivered,   // handed to the window (whatever its answer)
    kWindowGone,  // the window no longer exists: nothing was delivered
  };
  // What became of a request.
  enum class Outcome {
    kSent,        // delivered; the answer reaches the callback
    kIpcMissing,  // only the main window exists: the callback had code 4
    kNoPeer,      // neither window exists: nothing was sent
  };
  // Request's work, with the content given (`ready_content`) or made when
  // first needed (`make_content`); `spend_id_without_peer`: whether a
  // request that finds no window at all still takes an id (Request does, as
  // it always has).
  Outcome Deliver(const std::string& command, const std::string* ready_content, const ContentMaker* make_content,
                  ResponseCallback callback, bool spend_id_without_peer);
  // Builds the envelope and delivers it to the messenger's IPC window `peer`.
  Delivery SendTo(HWND peer, std::int64_t request_id, const std::string& command, const std::string& content);
  void Route(DecodedEnvelope decoded);
  // Runs the timer on the channel's window exactly while a request waits for
  // an answer that did not come inside its send.
  void UpdatePeerWatch();
  // The timer's work: reports kStatusPeerGone to every pending request whose
  // messenger window no longer stands.
  void OnPeerWatchTick();
  void RenewSessionKey(const std::string& new_sk_content);
  // The launch deadline passed without an announcement.
  void OnLaunchDeadline();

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
  std::function<void()> launch_expired_;
  UINT launch_timeout_ms_ = kDefaultLaunchTimeoutMs;
  bool renewal_switch_ = false;
  Delegate* delegate_ = nullptr;
  std::string app_id_;
  // The messenger's IPC window as this channel last reached it.
  PeerWindow peer_;
};

}  // namespace kvapi
