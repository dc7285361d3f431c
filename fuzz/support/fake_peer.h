#pragma once

// A messenger IPC window that swallows every request without answering, so
// that requests stay pending, and remembers their ids; plus a window of some
// other process, whose messages the channel must refuse. Native builds only
// (the in-process window system).

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace fuzz {

class FakePeer {
 public:
  FakePeer();
  ~FakePeer();
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  HWND ipc_window() const { return ipc_window_; }
  HWND foreign_window() const { return foreign_window_; }

  struct Received {
    std::int64_t id;
    std::string command;
  };
  // The last requests received, oldest first (at most kRecent).
  static constexpr std::size_t kRecent = 16;
  const std::deque<Received>& recent() const { return recent_; }
  std::size_t requests() const { return requests_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void OnRequest(const std::string& envelope);

  HWND ipc_window_ = nullptr;
  HWND foreign_window_ = nullptr;
  std::deque<Received> recent_;
  std::size_t requests_ = 0;
};

}  // namespace fuzz
