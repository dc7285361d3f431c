#pragma once

// The messenger's side of the window-message protocol, for tests, the demo
// and benchmarks. It owns the messenger's IPC window (and, if asked, its
// main window), answers the library's requests from a small contact
// directory, encrypts and decrypts with the session key, misbehaves on
// request (see Script), announces itself after a launch and records every
// envelope it sees and sends.
//
// In-process use: construct, Start(), and talk to it through the library;
// on non-Windows builds its windows belong to a process of their own
// (kSimulatorProcessId). The executable (Windows) wraps the same class in a
// message loop.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messenger_sim/contact_directory.h"
#include "messenger_sim/picker.h"
#include "messenger_sim/recorder.h"
#include "messenger_sim/script.h"

namespace messenger_sim {

struct IncomingRequest;

enum class WindowSet {
  kIpcOnly,   // only the IPC window
  kMainOnly,  // only the main window: the library must answer 4 at once
  kBoth,      // both, as a running messenger has them
};

// dwData of control messages (a scenario line as UTF-8, see README.md) sent
// to the simulator's IPC window, and of its replies, sent back to the
// control message's wParam window. Envelopes travel with dwData 0.
constexpr ULONG_PTR kControlTag = 0x4B56534D;       // "KVSM"
constexpr ULONG_PTR kControlReplyTag = 0x4B565352;  // "KVSR"

// Codes the simulator answers with on its own account.
constexpr std::int64_t kErrorNoSession = 630002;       // content decrypts with no key it trusts
constexpr std::int64_t kErrorUnknownCommand = 40004;   // a command it does not know
constexpr std::int64_t kErrorBadRequest = 40000;       // plain content that is not a JSON object

// Process id of the simulator's windows under the in-process window system.
constexpr DWORD kSimulatorProcessId = 4242;

// Title of the messenger's IPC window (the library does not look at it).
constexpr wchar_t kIpcWindowTitle[] = L"Kelvo IPC";

class Simulator {
 public:
  Simulator();
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // ---- Windows ----
  // Creates the windows of window_set(); true when every one was created.
  bool Start();
  // Destroys the windows; held answers are dropped.
  void Stop();
  bool started() const { return started_; }
  // Takes effect at once when started (the windows are made anew).
  void SetWindowSet(WindowSet windows);
  WindowSet window_set() const { return window_set_; }
  HWND ipc_window() const { return ipc_window_; }
  HWND main_window() const { return main_window_; }

  // ---- Launch ----
  // What a launch by URL does: Start, then Announce unless announcing is off.
  void OnLaunch(const std::string& url);
  void set_announce(bool on) { announce_ = on; }
  bool announce() const { return announce_; }
  // Sends "SCHEMA_SELECT_CONTACTS" (content "{}" encrypted with the last
  // session key, or empty when it knows none) to the library's window.
  // False when that window does not exist.
  bool Announce();
  // The library's message-only window, or null.
  static HWND FindAppWindow();

  // ---- Session keys ----
  // Keys are tried on each encrypted request in this order: keys trusted
  // here (latest first), keys of the codes issued by "GET_KEYCODE", then
  // keys derived by AuthService from the envelope's "app_id" and each
  // known login (added logins, the logins of issued codes, and the
  // directory's open user ids). The key that decrypts the request encrypts
  // its answer.
  void TrustSessionKey(const std::string& key);
  void AddLogin(const std::string& login_id);
  // The key of the last request it could decrypt (or the last one trusted).
  const std::string& session_key() const { return session_key_; }

  ContactDirectory& directory() { return directory_; }
  Script& script() { return script_; }
  Recorder& recorder() { return recorder_; }
  const Recorder& recorder() const { return recorder_; }

  // ---- Late answers ----
  void set_late_delay(std::chrono::milliseconds delay) { late_delay_ = delay; }
  std::chrono::milliseconds late_delay() const { return late_delay_; }
  std::size_t held_count() const { return held_.size(); }
  // Sends every held answer now; returns how many were sent.
  std::size_t FlushHeld();
  // Sends the held answers whose delay has passed.
  std::size_t FlushDue(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  // When the next held answer falls due; false when none is held.
  bool NextDue(std::chrono::steady_clock::time_point* when) const;

  // ---- Raw traffic, for tests of bad input ----
  // Sends `bytes` to the library's window as an envelope from the IPC
  // window (recorded as "out"); returns SendMessageW's result, 0 without a
  // library window.
  LRESULT SendToApp(const std::string& bytes);
  // The same to a given window (when several library windows exist).
  LRESULT SendTo(HWND target, const std::string& bytes);

  // ---- Control and scenarios (the language of README.md) ----
  // Applies one line; `reply` (may be null) receives the answer of queries
  // or the reason of a failure.
  bool Apply(const std::string& line, std::string* reply);
  // Applies every line of a file; stops at the first bad line.
  bool LoadScenario(const std::string& path, std::string* error);
  // Called by the "quit" control line (the executable ends its loop).
  void set_quit_handler(std::function<void()> handler) { quit_handler_ = std::move(handler); }

  std::size_t requests_received() const { return requests_received_; }

  // ---- Interactive selections (picker.h) ----
  // With a picker, each selection request that would be answered normally
  // (late and duplicate answers too) is answered once the picker is done;
  // an empty Picker (the default) answers at once. Stop() drops the
  // selections still open: their answers are never sent.
  void set_picker(Picker picker) { picker_ = std::move(picker); }
  bool interactive() const { return static_cast<bool>(picker_); }
  // Selections handed to the picker and not answered yet.
  std::size_t picking_count() const { return picking_; }

 private:
  struct HeldAnswer {
    HWND target;
    std::string envelope;
    std::chrono::steady_clock::time_point due;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT& data);
  void OnRequest(HWND sender, const std::string& envelope);
  void OnControl(HWND sender, const std::string& line);

  // Finds the key that decrypts `encoded` for `app_id`; false when none does.
  bool DecryptRequest(const std::string& app_id, const std::string& encoded, std::string* plaintext,
                      std::string* key) const;
  std::vector<std::string> CandidateKeys(const std::string& app_id) const;
  void Deliver(HWND target, const std::string& envelope);
  // Hands a decrypted selection request to the picker; its answer follows later.
  void AskPicker(HWND sender, const IncomingRequest& request, const Behaviour& behaviour,
                 const std::string& request_plaintext, const std::string& key);
  // Applies the behaviour to a reply (plaintext content), encrypts it with
  // `key` (empty: in plain) and sends or holds the answer.
  void SendAnswer(HWND sender, const IncomingRequest& request, const Behaviour& behaviour, std::int64_t error_code,
                  std::string error_message, std::string reply, const std::string& key);

  bool started_ = false;
  WindowSet window_set_ = WindowSet::kBoth;
  HWND ipc_window_ = nullptr;
  HWND main_window_ = nullptr;
  bool announce_ = true;
  std::int64_t last_push_id_ = 0;

  std::vector<std::string> trusted_keys_;
  std::vector<std::string> issued_codes_;
  std::vector<std::string> logins_;
  std::string session_key_;

  ContactDirectory directory_;
  Script script_;
  Recorder recorder_;

  std::chrono::milliseconds late_delay_{200};
  std::vector<HeldAnswer> held_;
  std::function<void()> quit_handler_;
  std::size_t requests_received_ = 0;

  Picker picker_;
  std::size_t picking_ = 0;
  // Open selections hold it weakly: a selection finished after Stop() or
  // after the simulator is gone sends nothing.
  std::shared_ptr<int> picking_epoch_ = std::make_shared<int>(0);
};

}  // namespace messenger_sim
