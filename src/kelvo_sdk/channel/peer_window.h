#pragma once

// The messenger's windows as one channel knows them. Every call to the
// window system is a round trip to its server (under Wine about a tenth of
// a whole request and answer), so the channel remembers the messenger's IPC
// window and the process that owns it between operations. A request goes
// straight to the remembered window: the send itself is the test that the
// window still exists, and only a send that the window system refuses for
// a missing window leads to a new lookup.

#include <windows.h>

namespace kvapi {

class PeerWindow {
 public:
  // Whether the messenger's IPC window or its main window exists, looking
  // no further than the first one found. Remembers nothing.
  static bool IsRunning();
  // Whether the messenger's main window (class and title) exists.
  static bool MainWindowExists();
  // One call: whether `window` still stands in `process` (false for 0).
  static bool Stands(HWND window, DWORD process);

  // The messenger's IPC window to send to: the remembered one (no call),
  // else a fresh lookup. Null when there is none.
  HWND ForSend();
  // Forgets the remembered window and looks again: for a send that the
  // remembered window refused because it no longer exists.
  HWND LookUpAgain();

  // Whether a message whose wParam names `sender` comes from the messenger:
  // `sender` must be a live window of the process that owns the messenger's
  // IPC window. While the channel is inside SendMessageW to the remembered
  // window, that window itself passes without a call: our message was
  // delivered to it and is being handled by its thread at this moment, so
  // it is the window that was remembered (a window handle names one window:
  // it carries a reuse count), its process is the one read then, and that
  // process is alive, so its id is still its own. Any other sender costs a
  // call, and a lookup when the remembered window no longer stands.
  bool IsMessenger(HWND sender);

  // The process of the remembered window (0: nothing remembered).
  DWORD process() const { return process_; }

  // Marks that the channel is inside SendMessageW to `peer` for its
  // lifetime (nests: an answer's callback may send again).
  class SendInProgress {
   public:
    SendInProgress(PeerWindow* peers, HWND peer);
    ~SendInProgress();
    SendInProgress(const SendInProgress&) = delete;
    SendInProgress& operator=(const SendInProgress&) = delete;

   private:
    PeerWindow* peers_;
    HWND previous_;
  };

 private:
  void Forget();
  // Remembers `window` and its process; forgets when that cannot be read.
  HWND Remember(HWND window);
  // One call: whether the remembered window still stands in its process.
  bool RememberedStands();

  // The messenger's IPC window as last found, and the process that owned it
  // then (0: nothing remembered). A live window never changes process, and
  // a window handle names one window only, so while GetWindowThreadProcessId
  // of `window_` still gives `process_`, both still hold.
  HWND window_ = nullptr;
  DWORD process_ = 0;
  // The window the channel is inside SendMessageW to (null: none).
  HWND sending_to_ = nullptr;
};

}  // namespace kvapi
