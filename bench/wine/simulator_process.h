#pragma once

// messenger_sim.exe as a process of its own for the benchmark: started
// beside this executable unless one already runs, told to trust the
// benchmark's session key, and told to quit at the end if we started it.

#include <windows.h>

#include <string>

namespace kelvo_bench {

class SimulatorProcess {
 public:
  SimulatorProcess() = default;
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Starts `path` (empty: messenger_sim.exe beside this executable) unless
  // a simulator runs, waits for its IPC window, then configures it.
  // False with `*why` set when it cannot.
  bool Start(const std::wstring& path, const std::string& session_key, std::string* why);
  // The simulator's IPC window.
  HWND window() const { return window_; }
  // Applies a control line in the simulator; false when refused.
  bool Control(const std::string& line, std::string* reply = nullptr) const;
  // Ends the simulator if this object started it.
  void Stop();

 private:
  HWND window_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  bool started_here_ = false;
};

}  // namespace kelvo_bench
