// The messenger as messenger_sim.exe, a process of its own, as an installed
// messenger runs beside the host: registered as the handler of the "kelvo"
// URL scheme (what the messenger's installer does) and scripted through its
// control messages.

#include "messenger_sim/messenger_runner.h"

#include <sstream>

#include "messenger_runner_state.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/url_scheme.h"

namespace messenger_sim {
namespace {

constexpr auto kProcessLimit = std::chrono::seconds(20);
constexpr wchar_t kMainWindowClass[] = L"KelvoWindow";
constexpr wchar_t kMainWindowTitle[] = L"Kelvo";

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// The messenger runs with another current folder: hand it full paths.
std::wstring FullPath(const std::string& path) {
  const std::wstring wide = Widen(path);
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH * 2, buffer, nullptr);
  return length == 0 || length >= MAX_PATH * 2 ? wide : std::wstring(buffer, length);
}

// `name` in the folder of the running executable.
std::wstring BesideThisExecutable(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(sizeof(buffer) / sizeof(buffer[0])));
  std::wstring path(buffer, length);
  const auto slash = path.find_last_of(L"\\/");
  path = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  return path + name;
}

HWND FindMainWindow() { return FindWindowW(kMainWindowClass, kMainWindowTitle); }

// The messenger's IPC window, or its main window when it has only that.
HWND FindMessengerWindow() {
  HWND window = ControlClient::FindSimulator();
  return window != nullptr ? window : FindMainWindow();
}

DWORD OwnerOf(HWND window) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  return process_id;
}

// Terminates the process behind `window` unless it is this one; true when it ended.
bool TerminateOwner(HWND window, DWORD wait_ms) {
  const DWORD process_id = OwnerOf(window);
  if (process_id == 0 || process_id == GetCurrentProcessId()) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id);
  if (process == nullptr) return false;
  const bool ended = TerminateProcess(process, 9) && WaitForSingleObject(process, wait_ms) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// A messenger window that belongs to another process, or null.
HWND ForeignMessengerWindow() {
  HWND window = FindMessengerWindow();
  return window != nullptr && OwnerOf(window) != GetCurrentProcessId() ? window : nullptr;
}

std::wstring Arguments(const MessengerSetup& setup) {
  std::wostringstream arguments;
  arguments << L"--lifetime " << setup.lifetime.count();
  if (setup.interactive) arguments << L" --interactive";
  if (!setup.record_path.empty()) arguments << L" --record \"" << FullPath(setup.record_path) << L"\"";
  if (!setup.scenario_path.empty()) arguments << L" --scenario \"" << FullPath(setup.scenario_path) << L"\"";
  return arguments.str();
}

}  // namespace

bool MessengerRunner::HasPickerWindows() { return true; }

std::string MessengerRunner::Description() {
  return "messenger_sim.exe, a process of its own, started through the \"kelvo\" URL scheme";
}

bool MessengerRunner::RegisterScheme(LaunchTarget target) {
  // HKCR\kelvo, as the messenger's installer registers it; the command also
  // carries the setup, so a launched messenger has it too.
  const std::wstring command =
      target == LaunchTarget::kNothing
          ? L"\"" + BesideThisExecutable(L"kelvo_launch_stub.exe") + L"\" \"%1\""
          : L"\"" + BesideThisExecutable(L"messenger_sim.exe") + L"\" " + Arguments(state_->setup) + L" \"%1\"";
  return RegisterUrlScheme(command);
}

bool MessengerRunner::UnregisterScheme() { return UnregisterUrlScheme(); }

bool MessengerRunner::Start() {
  if (IsRunning()) return true;
  const std::wstring executable = BesideThisExecutable(L"messenger_sim.exe");
  std::wstring command_line = L"\"" + executable + L"\" " + Arguments(state_->setup);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(executable.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return PumpUntil([] { return IsRunning(); }, kProcessLimit);
}

bool MessengerRunner::IsRunning() { return FindMessengerWindow() != nullptr; }

bool MessengerRunner::Apply(const std::string& line, std::string* reply) { return ControlClient().Send(line, reply); }

std::string MessengerRunner::Records() {
  std::string lines;
  return ControlClient().Send("records", &lines) ? lines : std::string();
}

void MessengerRunner::Tick() {}

bool MessengerRunner::Kill() {
  HWND window = FindMessengerWindow();
  if (window == nullptr || !TerminateOwner(window, 10000)) return false;
  // The system destroys a dead process's windows; wait until they are gone.
  return PumpUntil([] { return FindMessengerWindow() == nullptr; }, kProcessLimit);
}

bool MessengerRunner::End() { return EndAny(); }

bool MessengerRunner::EndAny() {
  HWND window = ForeignMessengerWindow();
  if (window == nullptr) return true;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, OwnerOf(window));
  // Asked first; it leaves its loop on the next message. One with its main
  // window only cannot hear "quit": it is closed.
  if (ControlClient::FindSimulator() != nullptr) {
    ControlClient().Send("quit");
  } else {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (process != nullptr) {
    if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
    }
    CloseHandle(process);
  }
  return PumpUntil([] { return ForeignMessengerWindow() == nullptr; }, kProcessLimit);
}

}  // namespace messenger_sim
