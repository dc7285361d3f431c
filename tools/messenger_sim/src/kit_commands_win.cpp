/*
 * Carries out the kit commands that the executable runs instead of being the messenger: printing
 * help or a session key, writing or removing the kelvo URL scheme, and stopping a running
 * simulator. Registering turns the scenario and record paths into full paths before it builds the
 * scheme command. Quitting finds the IPC or main window, checks that its process runs an
 * executable with this one's name, asks it to end, and waits up to kQuitLimitMilliseconds. Each
 * command returns an exit status for main.
 */
#include "kit_commands.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "messenger_sim/auth_service.h"
#include "messenger_sim/control_client.h"
#include "messenger_sim/url_scheme.h"

namespace messenger_sim {
namespace {

constexpr DWORD kQuitLimitMilliseconds = 10000;
constexpr wchar_t kMainWindowClass[] = L"KelvoWindow";
constexpr wchar_t kMainWindowTitle[] = L"Kelvo";

// Converts in two passes: the first call measures, the second fills. If measuring fails, the
// result is an empty string.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr,
                        nullptr);
  }
  return narrow;
}

std::wstring ThisExecutable() {
  wchar_t buffer[MAX_PATH * 2] = {};
  // A path longer than the buffer comes back truncated.
  const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(sizeof(buffer) / sizeof(buffer[0])));
  return std::wstring(buffer, length);
}

// The launched messenger runs in another folder: it needs full paths.
std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD length = GetFullPathNameW(Widen(path).c_str(), MAX_PATH * 2, buffer, nullptr);
  // If the call fails, or the result does not fit the buffer, the path is returned unchanged.
  return length == 0 || length >= MAX_PATH * 2 ? path : Narrow(std::wstring(buffer, length));
}

std::wstring BaseName(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// True when `window` belongs to a process run from an executable named like
// this one: a real messenger's windows have the same class, and it is not
// ours to close.
bool OwnedByASimulator(HWND window, DWORD* process_id) {
  *process_id = 0;
  GetWindowThreadProcessId(window, process_id);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *process_id);
  if (process == nullptr) return false;
  wchar_t buffer[MAX_PATH * 2] = {};
  DWORD length = MAX_PATH * 2;
  const bool named = QueryFullProcessImageNameW(process, 0, buffer, &length) != 0;
  CloseHandle(process);
  // Only the file names are compared, and without regard to case, so a simulator run from another
  // folder still counts.
  return named && lstrcmpiW(BaseName(std::wstring(buffer, length)).c_str(), BaseName(ThisExecutable()).c_str()) == 0;
}

// With a process handle it waits on the process itself. Without one it polls the window every 50
// ms. Either way it gives up after kQuitLimitMilliseconds.
bool WaitUntilGone(HWND window, HANDLE process) {
  if (process != nullptr) return WaitForSingleObject(process, kQuitLimitMilliseconds) == WAIT_OBJECT_0;
  const DWORD start = GetTickCount();
  while (IsWindow(window)) {
    // Unsigned subtraction keeps the elapsed time right even when GetTickCount wraps around.
    if (GetTickCount() - start >= kQuitLimitMilliseconds) return false;
    Sleep(50);
  }
  return true;
}

}  // namespace

void UseParentConsoleIfNone() {
  // A file, pipe or console handed down is kept (Wine hands down its own).
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
  // If there is no parent console, for example when started from the URL scheme, output stays
  // detached.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

int PrintHelp() {
  std::fputs(HelpText().c_str(), stdout);
  std::fflush(stdout);
  return kExitOk;
}

int PrintSessionKeyFor(const std::string& key_code) {
  // The key is this command's whole output: a secret is printed on request only.
  std::printf("%s\n", AuthService::SessionKeyFor(key_code).c_str());
  std::fflush(stdout);
  return kExitOk;
}

int RegisterUrlSchemeForThisExecutable(const RunOptions& options) {
  RunOptions run = options;
  // A relative path would be resolved in the launched process's folder, so both paths are made
  // full now, against this process's current folder.
  run.scenario = FullPath(run.scenario);
  run.record = FullPath(run.record);
  const std::string command = SchemeCommand(Narrow(ThisExecutable()), run);
  // The real key goes into the registry. Only the printed copy below is redacted.
  if (!RegisterUrlScheme(Widen(command))) {
    std::fprintf(stderr, "messenger_sim: cannot write HKCR\\kelvo (may this account write HKEY_CLASSES_ROOT?)\n");
    return kExitFailed;
  }
  // Said back without the key in the clear.
  if (!run.key.empty()) run.key = "<redacted:" + std::to_string(run.key.size()) + " bytes>";
  // Rebuilt from the redacted copy, so the printed command matches the registered one except for
  // the key.
  std::printf("registered HKCR\\kelvo: %s\n", SchemeCommand(Narrow(ThisExecutable()), run).c_str());
  std::fflush(stdout);
  return kExitOk;
}

int UnregisterUrlSchemeCommand() {
  if (!UnregisterUrlScheme()) {
    std::fprintf(stderr, "messenger_sim: HKCR\\kelvo is still there\n");
    return kExitFailed;
  }
  std::printf("HKCR\\kelvo removed\n");
  std::fflush(stdout);
  return kExitOk;
}

int QuitRunningSimulator() {
  // The IPC window hears "quit"; one started with --windows main has only
  // its main window, which hears WM_CLOSE.
  HWND ipc = ControlClient::FindSimulator();
  // The IPC window is preferred when both kinds exist, since it takes the quit line.
  HWND window = ipc != nullptr ? ipc : FindWindowW(kMainWindowClass, kMainWindowTitle);
  DWORD process_id = 0;
  if (window == nullptr || !OwnedByASimulator(window, &process_id)) {
    std::fprintf(stderr, "messenger_sim: no simulator is running\n");
    return kExitNoneRunning;
  }
  // Opened before asking the process to quit, so the wait still has a handle if it ends at once.
  // If the open fails, WaitUntilGone polls the window instead.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  if (ipc != nullptr) {
    // Send returns once the line has been handled, but the process ends later, hence the wait
    // below.
    ControlClient().Send("quit");
  } else {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  const bool gone = WaitUntilGone(window, process);
  if (process != nullptr) CloseHandle(process);
  if (!gone) {
    std::fprintf(stderr, "messenger_sim: the running simulator (process %lu) did not quit\n",
                 static_cast<unsigned long>(process_id));
    return kExitFailed;
  }
  std::printf("the running simulator (process %lu) quit\n", static_cast<unsigned long>(process_id));
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace messenger_sim
