#pragma once

// The messenger's windows as the calling thread knows them. Every call to
// the window system is a round trip to its server (under Wine as much as
// the message itself), so the messenger's IPC window and the process that
// owns it are remembered between operations and confirmed with one call per
// operation; a full lookup happens only when that confirmation fails.
//
// What is remembered is per thread: a channel, its window and every call
// here belong to the thread that created the channel.

#include <windows.h>

namespace kvapi {
namespace peer_window {

// Whether the messenger's IPC window or its main window exists, looking no
// further than the first one found. With the IPC window remembered and
// still standing this is one call, and it confirms that window for the send
// that follows (TakeForSend).
bool IsRunning();

// Whether the messenger's main window (class and title) exists.
bool MainWindowExists();

// The messenger's IPC window to send to now, or null when there is none:
// the window IsRunning has just confirmed (no call), else the remembered
// window confirmed now, else a fresh lookup.
HWND TakeForSend();

// Forgets the remembered window and looks again: for a send that the
// remembered window refused because it no longer exists.
HWND LookUpAgain();

// Whether a message whose wParam names `sender` comes from the messenger:
// `sender` must be a live window of the process that owns the messenger's
// IPC window. While this thread is inside SendMessageW to the remembered
// window, that window itself passes without a call: it is handling our
// message at this moment, so it exists and its process - the one read when
// it was remembered - is alive and cannot have handed its id to another.
// Any other sender costs a call, and a full lookup when the remembered
// window no longer stands.
bool IsMessenger(HWND sender);

// Marks that this thread is inside SendMessageW to `peer` for its
// lifetime (nests: an answer's callback may send again).
class SendInProgress {
 public:
  explicit SendInProgress(HWND peer);
  ~SendInProgress();
  SendInProgress(const SendInProgress&) = delete;
  SendInProgress& operator=(const SendInProgress&) = delete;

 private:
  HWND previous_;
};

}  // namespace peer_window
}  // namespace kvapi
