/*
 * Start reuses a simulator already found by FindSimulator, or else launches one and polls for its
 * IPC window, then configures it through three control lines. started_here_ marks a process this
 * object launched, so Stop quits and reaps only that one and leaves a pre-existing simulator
 * running.
 */
#include "simulator_process.h"

#include <chrono>
#include <thread>

#include "child_process.h"
#include "messenger_sim/control_client.h"

namespace kelvo_bench {
namespace {

std::wstring BesideThisExecutable(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring directory(path, length);
  const auto slash = directory.find_last_of(L"\\/");
  // The directory keeps its trailing separator; with no separator, the name is used alone.
  directory = slash == std::wstring::npos ? std::wstring() : directory.substr(0, slash + 1);
  return directory + name;
}

// Polls every 20 ms and returns null once `limit` has passed.
HWND WaitForWindow(std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (HWND window = messenger_sim::ControlClient::FindSimulator()) return window;
    if (std::chrono::steady_clock::now() > end) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

SimulatorProcess::~SimulatorProcess() { Stop(); }

bool SimulatorProcess::Start(const std::wstring& path, const std::string& session_key, std::string* why) {
  window_ = messenger_sim::ControlClient::FindSimulator();
  if (window_ == nullptr) {
    const std::wstring program = path.empty() ? BesideThisExecutable(L"messenger_sim.exe") : path;
    // A generous lifetime: the simulator ends itself should we die first.
    if (!StartChildProcess(program, L"--no-announce --lifetime 900", "messenger_sim.exe", &process_, why)) {
      return false;
    }
    started_here_ = true;
    window_ = WaitForWindow(std::chrono::seconds(30));
    if (window_ == nullptr) {
      *why = "messenger_sim.exe made no IPC window";
      return false;
    }
  }
  std::string reply;
  // Short-circuits at the first refused line, and only the key line fills `reply`.
  if (!Control("key " + session_key, &reply) || !Control("clear-script") || !Control("clear-records")) {
    *why = "the simulator refused its configuration: " + reply;
    return false;
  }
  return true;
}

bool SimulatorProcess::Control(const std::string& line, std::string* reply) const {
  // Each control line goes through a fresh ControlClient.
  return messenger_sim::ControlClient().Send(line, reply);
}

void SimulatorProcess::Stop() {
  if (!started_here_) return;
  // Cleared first so that a second Stop does nothing.
  started_here_ = false;
  Control("quit");
  // Waits 10 s after "quit", then terminates the process.
  if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
  process_ = {};
}

}  // namespace kelvo_bench
