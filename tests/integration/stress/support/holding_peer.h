#pragma once

// A messenger that answers only when told: it owns the messenger's IPC
// window (and, if asked, its main window) in this process, keeps every
// request it receives, and lets a test answer them in any order, any number
// of times, with any status, or send messages nobody asked for. The
// simulator answers each request once, in order, with a reply the test
// cannot tell apart from another's; this peer tags every answer with its
// request's id, which the stress ledger needs. Its wire and windows come
// from the peer toolkit. Works on the in-process window system and on real
// Win32 alike.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

// A request as the peer received it.
struct HeldRequest {
  std::int64_t id = 0;
  std::string command;
  std::string content;  // decrypted with the peer's key (plain for GET_KEYCODE)
  HWND sender = nullptr;
};

enum class AnswerKind {
  kNormal,         // the command's answer, tagged with the request id
  kEnvelopeError,  // "error_code" 40001 in the envelope, no content
  kUndecryptable,  // content under a key the client does not have
};

class HoldingPeer {
 public:
  static constexpr std::int64_t kEnvelopeErrorCode = 40001;

  explicit HoldingPeer(std::string key);
  ~HoldingPeer();
  HoldingPeer(const HoldingPeer&) = delete;
  HoldingPeer& operator=(const HoldingPeer&) = delete;

  // Creates the IPC window, and the main window too when `with_main`.
  bool Start(bool with_main = false);
  // Creates only the main window (a messenger that lost its IPC window).
  bool StartMainOnly();
  void Stop();

  void set_key(const std::string& key) { key_ = key; }
  HWND ipc_window() const { return ipc_window_; }

  std::vector<HeldRequest>& held() { return held_; }
  std::size_t received() const { return received_; }

  // The answer text for a request, as an envelope.
  std::string AnswerEnvelope(const HeldRequest& request, AnswerKind kind) const;
  // Sends the answer to the window that sent the request; returns
  // SendMessageW's result (0 when that window is gone).
  LRESULT Answer(const HeldRequest& request, AnswerKind kind = AnswerKind::kNormal);
  // Any envelope to `target`, from the IPC window.
  LRESULT SendEnvelope(HWND target, const std::string& envelope);
  // An unsolicited "SCHEMA_SELECT_CONTACTS" with the given "respid".
  LRESULT Announce(HWND target, std::int64_t respid);

  // What the normal answer of `command` carries for request `id`: the
  // contact id, the ticket, or the key code.
  static std::string TagFor(std::int64_t id);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void OnRequest(HWND sender, const std::string& envelope);

  std::string key_;
  HWND ipc_window_ = nullptr;
  HWND main_window_ = nullptr;
  std::vector<HeldRequest> held_;
  std::size_t received_ = 0;
};

// The library's message-only window (the first one found), or null.
HWND FindAppWindow();

}  // namespace reliability
