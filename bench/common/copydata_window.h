#pragma once

// A message-only window for the transport's floor: it counts the
// WM_COPYDATA messages it receives and, when given a reply, answers each one
// at once with a WM_COPYDATA of its own to the sender (the wParam window),
// from inside the window procedure, as the messenger answers a request.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace kelvo_bench {

class CopyDataWindow {
 public:
  CopyDataWindow();
  ~CopyDataWindow();
  CopyDataWindow(const CopyDataWindow&) = delete;
  CopyDataWindow& operator=(const CopyDataWindow&) = delete;

  // Bytes sent back for every message received; empty: no reply.
  void set_reply(std::string reply) { reply_ = std::move(reply); }
  // Called with the bytes of every message received.
  using Handler = std::function<void(const char* bytes, std::size_t size)>;
  void set_handler(Handler handler) { handler_ = std::move(handler); }

  HWND window() const { return window_; }
  std::size_t received() const { return received_; }
  std::size_t last_size() const { return last_size_; }

  // One synchronous WM_COPYDATA from this window to `target`.
  LRESULT SendTo(HWND target, const std::string& bytes, ULONG_PTR tag = 0) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  std::string reply_;
  Handler handler_;
  std::size_t received_ = 0;
  std::size_t last_size_ = 0;
};

}  // namespace kelvo_bench
