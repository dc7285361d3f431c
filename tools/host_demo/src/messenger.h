#pragma once

// The messenger the demo host talks to: the simulator, in this process
// (Linux builds, on the in-process window system) or as messenger_sim.exe, a
// process of its own that the registered "kelvo" URL scheme starts
// (Windows), both run by the peer toolkit's MessengerRunner. The library
// finds it the same way in both cases.

#include <memory>
#include <string>
#include <vector>

namespace host_demo {

struct MessengerSetup {
  std::string scenario_path;  // the scenario file (simulator lines; "#!" lines are comments to it)
  std::string record_path;    // empty: no recording file
  bool interactive = false;    // selections through the simulator's picker windows
};

class Messenger {
 public:
  virtual ~Messenger() = default;

  // One line for the demo's heading.
  virtual std::string Description() const = 0;
  // Makes "kelvo:" URLs start the messenger with this setup. Nothing runs yet.
  virtual bool Prepare(const MessengerSetup& setup, std::string* error) = 0;
  // Starts the messenger as a user would have it running (no announcement).
  virtual bool Start(std::string* error) = 0;
  // Ends the messenger and waits until its windows are gone.
  virtual bool Quit() = 0;
  virtual bool IsRunning() = 0;
  // A simulator line (scenario language), applied now.
  virtual bool Apply(const std::string& line, std::string* reply) = 0;
  // Envelopes recorded since the last call, as recording lines.
  virtual std::vector<std::string> TakeNewRecords() = 0;
  // Called from the host's message loop: answers that fall due.
  virtual void Tick() = 0;
  // Quits the messenger and withdraws the URL scheme.
  virtual void Shutdown() = 0;
  // As on a machine without the messenger: none runs, and its URL scheme is
  // not registered, so every launch fails.
  virtual void Uninstall() = 0;
};

std::unique_ptr<Messenger> MakeMessenger();

}  // namespace host_demo
