#include "messenger_sim/url_scheme.h"

#include <windows.h>

#include "messenger_sim/control_client.h"

namespace messenger_sim {
namespace {

constexpr wchar_t kSchemeKey[] = L"kelvo";

bool SetString(HKEY parent, const wchar_t* subkey, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(parent, subkey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace

bool RegisterUrlScheme(const std::wstring& exe_path) {
  return SetString(HKEY_CLASSES_ROOT, kSchemeKey, nullptr, L"URL:kelvo") &&
         SetString(HKEY_CLASSES_ROOT, kSchemeKey, L"URL Protocol", L"") &&
         SetString(HKEY_CLASSES_ROOT, L"kelvo\\shell\\open\\command", nullptr, L"\"" + exe_path + L"\" \"%1\"");
}

bool UnregisterUrlScheme() {
  // Leaf first: RegDeleteKeyW removes only keys without subkeys.
  for (const wchar_t* key : {L"kelvo\\shell\\open\\command", L"kelvo\\shell\\open", L"kelvo\\shell", L"kelvo"}) {
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
  }
  HKEY probe = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kSchemeKey, 0, KEY_READ, &probe) == ERROR_SUCCESS) {
    RegCloseKey(probe);
    return false;
  }
  return true;
}

std::wstring SimulatorExecutablePath() {
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(sizeof(buffer) / sizeof(buffer[0])));
  std::wstring path(buffer, length);
  const auto slash = path.find_last_of(L"\\/");
  path = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  return path + L"messenger_sim.exe";
}

bool EndSimulatorProcess() {
  HWND window = ControlClient::FindSimulator();
  if (window == nullptr) return true;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (process_id == GetCurrentProcessId()) return false;  // in-process: its owner stops it
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id);
  ControlClient().Send("quit");
  // It leaves its loop on the next message; give it a moment, then force it.
  if (process != nullptr) {
    if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
    }
    CloseHandle(process);
  }
  return ControlClient::FindSimulator() == nullptr;
}

}  // namespace messenger_sim
