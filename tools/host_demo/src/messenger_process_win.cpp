// messenger_sim.exe as a process of its own, as an installed messenger runs
// beside the host: the demo registers it as the handler of the "kelvo" URL
// scheme (what the messenger's installer does), so that the library's
// launch by URL starts it, and talks to it through its control messages.

#include <windows.h>

#include <chrono>
#include <sstream>

#include "messenger.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/url_scheme.h"
#include "pump.h"

namespace host_demo {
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

bool SetRegistryString(const wchar_t* subkey, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, subkey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

template <typename Done>
bool PumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + kProcessLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    PumpOnce(std::chrono::milliseconds(20));
  }
  return true;
}

HWND FindMainWindow() { return FindWindowW(kMainWindowClass, kMainWindowTitle); }

class ProcessMessenger : public Messenger {
 public:
  std::string Description() const override {
    return "messenger_sim.exe, a process of its own, started through the \"kelvo\" URL scheme";
  }

  bool Prepare(const MessengerSetup& setup, std::string* error) override {
    // A messenger left from an earlier run would answer in our place.
    if (IsRunning() && !Quit()) {
      *error = "a messenger from an earlier run does not quit";
      return false;
    }
    executable_ = messenger_sim::SimulatorExecutablePath();
    std::wostringstream arguments;
    // A person choosing in the picker takes longer than the demo's own steps.
    arguments << (setup.interactive ? L"--lifetime 1800 --interactive" : L"--lifetime 120");
    if (!setup.record_path.empty()) arguments << L" --record \"" << FullPath(setup.record_path) << L"\"";
    if (!setup.scenario_path.empty()) arguments << L" --scenario \"" << FullPath(setup.scenario_path) << L"\"";
    arguments_ = arguments.str();
    // HKCR\kelvo, as the messenger's installer registers it; the command
    // also carries the demo's setup, so a launched messenger has it too.
    const std::wstring command = L"\"" + executable_ + L"\" " + arguments_ + L" \"%1\"";
    if (!SetRegistryString(L"kelvo", nullptr, L"URL:kelvo") || !SetRegistryString(L"kelvo", L"URL Protocol", L"") ||
        !SetRegistryString(L"kelvo\\shell\\open\\command", nullptr, command)) {
      *error = "cannot register the \"kelvo\" URL scheme";
      return false;
    }
    return true;
  }

  bool Start(std::string* error) override {
    std::wstring command_line = L"\"" + executable_ + L"\" " + arguments_;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(executable_.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      *error = "cannot start messenger_sim.exe (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!PumpUntil([this] { return IsRunning(); })) {
      *error = "messenger_sim.exe did not come up";
      return false;
    }
    return true;
  }

  bool Quit() override {
    if (messenger_sim::ControlClient::FindSimulator() != nullptr) {
      Control().Send("quit");
    } else if (HWND main = FindMainWindow()) {
      PostMessageW(main, WM_CLOSE, 0, 0);  // no IPC window to send "quit" to
    }
    return PumpUntil([this] { return !IsRunning(); });
  }

  bool IsRunning() override {
    return messenger_sim::ControlClient::FindSimulator() != nullptr || FindMainWindow() != nullptr;
  }

  bool Apply(const std::string& line, std::string* reply) override { return Control().Send(line, reply); }

  std::vector<std::string> TakeNewRecords() override {
    std::vector<std::string> fresh;
    HWND simulator = messenger_sim::ControlClient::FindSimulator();
    std::string text;
    if (simulator == nullptr || !Control().Send("records", &text)) return fresh;
    // A new process starts a new recording.
    if (simulator != recorded_window_) seen_ = 0;
    recorded_window_ = simulator;
    std::istringstream lines(text);
    std::string line;
    std::size_t index = 0;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      if (index++ >= seen_) fresh.push_back(line);
    }
    seen_ = index;
    return fresh;
  }

  void Tick() override {}

  void Shutdown() override {
    Quit();
    messenger_sim::UnregisterUrlScheme();
  }

 private:
  messenger_sim::ControlClient& Control() {
    if (!control_) control_ = std::make_unique<messenger_sim::ControlClient>();
    return *control_;
  }

  std::wstring executable_;
  std::wstring arguments_;
  std::unique_ptr<messenger_sim::ControlClient> control_;
  HWND recorded_window_ = nullptr;
  std::size_t seen_ = 0;
};

}  // namespace

std::unique_ptr<Messenger> MakeMessenger() { return std::make_unique<ProcessMessenger>(); }

}  // namespace host_demo
