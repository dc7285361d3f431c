#pragma once

// The smallest peer that answers like the messenger, for measuring the
// library's own cost: a top-level window of the messenger's IPC class, in a
// process of its own (this executable started with --answering-peer). It
// answers every request, from inside its window procedure, with the typical
// answer envelope prepared once (only "respid" is written in: the request's
// "reqid"), and every echo-tagged message with a prepared block of the
// answer's size: the raw ping-pong of the same bytes between the same two
// processes.

#include <windows.h>

#include <string>

namespace kelvo_bench {

// dwData of the raw ping-pong messages.
constexpr ULONG_PTR kEchoTag = 0x4B564245;  // "KVBE"

// The peer's side: runs its window until told to quit; the process's exit code.
int RunAnsweringPeer();

// The benchmark's side.
class AnsweringPeerProcess {
 public:
  AnsweringPeerProcess() = default;
  ~AnsweringPeerProcess();
  AnsweringPeerProcess(const AnsweringPeerProcess&) = delete;
  AnsweringPeerProcess& operator=(const AnsweringPeerProcess&) = delete;

  // Starts this executable as the peer and waits for its window; false with
  // `*why` set when it cannot, or when another window of the messenger's
  // class exists (it would be found instead).
  bool Start(std::string* why);
  HWND window() const { return window_; }
  void Stop();

 private:
  HWND window_ = nullptr;
  PROCESS_INFORMATION process_ = {};
};

}  // namespace kelvo_bench
