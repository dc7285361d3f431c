#pragma once

// One way to run the messenger on every platform. On the in-process window
// system the messenger is a Simulator in this process whose windows belong
// to a process of their own; on Windows it is messenger_sim.exe, a real
// second process. Either way it comes up through the "kelvo" URL scheme
// (as an installed messenger does) or by Start (as a user starts it), is
// scripted with the scenario language of README.md, and ends gently (End)
// or at once (Kill), losing all its state like a process.

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

namespace messenger_sim {

// What a "kelvo:" URL opens once the scheme is registered.
enum class LaunchTarget {
  kMessenger,  // a messenger that comes up and announces itself
  kNothing,    // the launch succeeds, but nothing comes up (the test starts a Simulator itself)
};

struct MessengerSetup {
  std::string scenario_path;  // scenario every messenger started applies (empty: none)
  std::string record_path;    // its recording is appended there (empty: none)
  std::chrono::seconds lifetime{120};  // a messenger process ends itself after this
  bool interactive = false;  // selections open picker windows (messenger_sim.exe only)
};

class MessengerRunner {
 public:
  explicit MessengerRunner(MessengerSetup setup = {});
  // Ends the messenger and removes the scheme.
  ~MessengerRunner();
  MessengerRunner(const MessengerRunner&) = delete;
  MessengerRunner& operator=(const MessengerRunner&) = delete;

  // One line for a heading: where the messenger runs.
  static std::string Description();
  // Whether its selections can open picker windows a person clicks
  // (messenger_sim.exe can; the in-process messenger answers headless).
  static bool HasPickerWindows();

  // Registers the "kelvo" scheme; a second launch while a messenger runs
  // asks that one to announce itself again.
  bool RegisterScheme(LaunchTarget target = LaunchTarget::kMessenger);
  // Removes the scheme: launching fails afterwards. True when it is gone.
  static bool UnregisterScheme();

  // Starts a messenger as a user would (no announcement) unless one runs,
  // and waits until its windows are up.
  bool Start();
  // Whether a messenger window (IPC or main) exists.
  static bool IsRunning();
  // Applies one scenario line in the running messenger; `reply` (may be
  // null) receives the answer or the reason of a refusal.
  bool Apply(const std::string& line, std::string* reply = nullptr);
  // The running messenger's recording, JSON lines ("" when none runs).
  std::string Records();
  // Sends the answers that fell due (a messenger process does this itself).
  void Tick();

  // Ends the messenger at once, without letting it run another instruction.
  bool Kill();
  // Ends it gently (forced when it does not leave); true when it is gone.
  bool End();
  // Ends any simulated messenger of another process (Windows; a left-over
  // of an earlier test). True when none is left.
  static bool EndAny();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace messenger_sim
