#pragma once

// The messenger as a process that the tests can start through its URL
// scheme, script, and kill. On Windows (Wine) it is messenger_sim.exe, a
// real second process killed with TerminateProcess; on the in-process
// window system it is a Simulator whose "process" ends by losing every
// window and all its state at once.

#include <chrono>
#include <functional>
#include <string>

namespace reliability {

class MessengerProcess {
 public:
  MessengerProcess();
  // Ends any messenger still running and removes the scheme.
  ~MessengerProcess();
  MessengerProcess(const MessengerProcess&) = delete;
  MessengerProcess& operator=(const MessengerProcess&) = delete;

  // Makes "kelvo:" URLs start a new messenger, which announces itself.
  bool RegisterScheme();
  // A launch now fails.
  bool UnregisterScheme();

  // Whether a messenger's IPC window exists.
  bool IsRunning() const;
  // Applies one line of the simulator's scenario language in the running messenger.
  bool Script(const std::string& line);
  // Ends the messenger at once, without letting it run another instruction.
  bool Kill();
  // Ends it gently (test clean-up).
  void End();
};

// Dispatches this thread's messages until done() holds or `limit` passes.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace reliability
