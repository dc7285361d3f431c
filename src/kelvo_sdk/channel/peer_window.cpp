#include "kelvo_sdk/channel/peer_window.h"

#include "kelvo_sdk/channel/commands.h"

namespace kvapi {
namespace {

// The process owning `window`; 0 when the window does not exist.
DWORD WindowProcess(HWND window) {
  DWORD process = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &process) == 0) return 0;
  return process;
}

HWND FindIpcWindow() { return FindWindowW(kPeerIpcWindowClass, nullptr); }

}  // namespace

bool PeerWindow::IsRunning() { return FindIpcWindow() != nullptr || MainWindowExists(); }

bool PeerWindow::MainWindowExists() { return FindWindowW(kPeerMainWindowClass, kPeerMainWindowTitle) != nullptr; }

bool PeerWindow::Stands(HWND window, DWORD process) { return process != 0 && WindowProcess(window) == process; }

void PeerWindow::Forget() {
  window_ = nullptr;
  process_ = 0;
}

HWND PeerWindow::Remember(HWND window) {
  const DWORD process = WindowProcess(window);
  if (process == 0) {
    Forget();
    return nullptr;
  }
  window_ = window;
  process_ = process;
  return window;
}

bool PeerWindow::RememberedStands() {
  if (window_ == nullptr) return false;
  if (WindowProcess(window_) == process_) return true;
  Forget();
  return false;
}

HWND PeerWindow::ForSend() { return window_ != nullptr ? window_ : Remember(FindIpcWindow()); }

HWND PeerWindow::LookUpAgain() {
  Forget();
  return Remember(FindIpcWindow());
}

bool PeerWindow::IsMessenger(HWND sender) {
  if (sender == nullptr) return false;
  if (sender == sending_to_ && sender == window_) return true;
  const DWORD sender_process = WindowProcess(sender);
  if (sender_process == 0) return false;
  // Another window of the remembered process passes while the remembered
  // window still stands (so that process is alive and its id is its own).
  if (process_ != 0 && sender_process == process_ && (sender == window_ || RememberedStands())) return true;
  // A first message, a restarted messenger, or a stranger: look again.
  Remember(FindIpcWindow());
  return process_ != 0 && sender_process == process_;
}

PeerWindow::SendInProgress::SendInProgress(PeerWindow* peers, HWND peer)
    : peers_(peers), previous_(peers->sending_to_) {
  peers_->sending_to_ = peer;
}

PeerWindow::SendInProgress::~SendInProgress() { peers_->sending_to_ = previous_; }

}  // namespace kvapi
