#pragma once

// WM_COPYDATA, the one transport of the protocol, from either side: a
// synchronous send, and a message-only window that receives, counts and
// (if given a reply) answers at once from inside its window procedure, as
// the messenger answers a request. Shared by the simulator, its control
// client, tests, fuzzers and benchmarks.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace messenger_sim {

// One synchronous WM_COPYDATA to `target` with `sender` as wParam and `tag`
// as dwData; returns SendMessageW's result. Empty bytes travel with a null
// lpData.
LRESULT SendCopyData(HWND target, HWND sender, const std::string& bytes, ULONG_PTR tag = 0);
// The same with raw bytes; a null `bytes` sends lpData null with `size` as cbData.
LRESULT SendCopyData(HWND target, HWND sender, const char* bytes, DWORD size, ULONG_PTR tag = 0);

class CopyDataWindow {
 public:
  CopyDataWindow();
  ~CopyDataWindow();
  CopyDataWindow(const CopyDataWindow&) = delete;
  CopyDataWindow& operator=(const CopyDataWindow&) = delete;

  // Bytes sent back to the sender (the wParam window) for every message
  // received; empty: no reply.
  void set_reply(std::string reply) { reply_ = std::move(reply); }
  // Called for every message received, before the reply; its result is the
  // window procedure's (TRUE unless it says otherwise).
  using Handler = std::function<LRESULT(HWND sender, ULONG_PTR tag, const char* bytes, std::size_t size)>;
  void set_handler(Handler handler) { handler_ = std::move(handler); }

  HWND window() const { return window_; }
  std::size_t received() const { return received_; }
  std::size_t last_size() const { return last_size_; }

  // One WM_COPYDATA from this window to `target`.
  LRESULT SendTo(HWND target, const std::string& bytes, ULONG_PTR tag = 0) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  std::string reply_;
  Handler handler_;
  std::size_t received_ = 0;
  std::size_t last_size_ = 0;
};

}  // namespace messenger_sim
