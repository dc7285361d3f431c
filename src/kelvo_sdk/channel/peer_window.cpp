#include "kelvo_sdk/channel/peer_window.h"

#include "kelvo_sdk/channel/commands.h"

namespace kvapi {
namespace peer_window {
namespace {

struct Remembered {
  // The messenger's IPC window as last found, and the process that owned it
  // then (0: nothing remembered). A live window never changes process, and
  // a window handle names one window only, so while GetWindowThreadProcessId
  // of `window` still gives `process`, both still hold.
  HWND window = nullptr;
  DWORD process = 0;
  // Confirmed by IsRunning since the last send took it.
  bool confirmed = false;
  // The window this thread is inside SendMessageW to (null: none).
  HWND sending_to = nullptr;
};

thread_local Remembered t_peer;

// The process owning `window`; 0 when the window does not exist.
DWORD WindowProcess(HWND window) {
  DWORD process = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &process) == 0) return 0;
  return process;
}

void Forget() {
  t_peer.window = nullptr;
  t_peer.process = 0;
  t_peer.confirmed = false;
}

// Remembers `window` and its process; forgets when that cannot be read.
HWND Remember(HWND window) {
  const DWORD process = WindowProcess(window);
  if (process == 0) {
    Forget();
    return nullptr;
  }
  t_peer.window = window;
  t_peer.process = process;
  t_peer.confirmed = true;
  return window;
}

HWND FindIpcWindow() { return FindWindowW(kPeerIpcWindowClass, nullptr); }

// One call: whether the remembered window still stands in its process.
bool ConfirmRemembered() {
  if (t_peer.window == nullptr) return false;
  if (WindowProcess(t_peer.window) == t_peer.process) {
    t_peer.confirmed = true;
    return true;
  }
  Forget();
  return false;
}

// The messenger's IPC window, confirmed now: one call while the remembered
// window stands, a lookup (two calls) otherwise.
HWND Confirm() {
  if (ConfirmRemembered()) return t_peer.window;
  return Remember(FindIpcWindow());
}

}  // namespace

bool IsRunning() { return Confirm() != nullptr || MainWindowExists(); }

bool MainWindowExists() { return FindWindowW(kPeerMainWindowClass, kPeerMainWindowTitle) != nullptr; }

HWND TakeForSend() {
  HWND peer = t_peer.confirmed ? t_peer.window : Confirm();
  t_peer.confirmed = false;
  return peer;
}

HWND LookUpAgain() {
  Forget();
  HWND peer = Remember(FindIpcWindow());
  t_peer.confirmed = false;
  return peer;
}

bool IsMessenger(HWND sender) {
  if (sender == nullptr) return false;
  if (sender == t_peer.sending_to && sender == t_peer.window) return true;
  const DWORD sender_process = WindowProcess(sender);
  if (sender_process == 0) return false;
  // Another window of the remembered process passes while the remembered
  // window still stands (so that process is alive and its id is its own).
  if (t_peer.process != 0 && sender_process == t_peer.process &&
      (sender == t_peer.window || ConfirmRemembered())) {
    return true;
  }
  // A first message, a restarted messenger, or a stranger: look again.
  Remember(FindIpcWindow());
  return t_peer.process != 0 && sender_process == t_peer.process;
}

SendInProgress::SendInProgress(HWND peer) : previous_(t_peer.sending_to) { t_peer.sending_to = peer; }

SendInProgress::~SendInProgress() { t_peer.sending_to = previous_; }

}  // namespace peer_window
}  // namespace kvapi
