/*
 * Registers, removes and reads a custom URL scheme under HKEY_CLASSES_ROOT, in the layout the
 * Windows shell uses to run a command for a URL. Registration writes the scheme's description, the
 * empty URL Protocol value and the open command. Removal deletes keys leaf first and then checks
 * that the root is gone.
 */
#include "messenger_sim/url_scheme.h"

#include <windows.h>

namespace messenger_sim {
namespace {

constexpr wchar_t kSchemeKey[] = L"kelvo";
constexpr wchar_t kCommandKey[] = L"kelvo\\shell\\open\\command";

bool SetString(const wchar_t* subkey, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, subkey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes and includes the terminating null: three characters give 8 bytes.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace

bool RegisterUrlScheme(const std::wstring& command) {
  // Writing stops at the first failure, and values already written stay in place.
  return SetString(kSchemeKey, nullptr, L"URL:kelvo") && SetString(kSchemeKey, L"URL Protocol", L"") &&
         SetString(kCommandKey, nullptr, command);
}

bool UnregisterUrlScheme() {
  // Leaf first: RegDeleteKeyW removes only keys without subkeys.
  for (const wchar_t* key : {kCommandKey, L"kelvo\\shell\\open", L"kelvo\\shell", kSchemeKey}) {
    // Each delete's result is ignored; success is judged by the probe below.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
  }
  HKEY probe = nullptr;
  // If the root key still opens, removal did not complete.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kSchemeKey, 0, KEY_READ, &probe) == ERROR_SUCCESS) {
    RegCloseKey(probe);
    return false;
  }
  return true;
}

std::wstring RegisteredUrlSchemeCommand() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kCommandKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::wstring();
  wchar_t buffer[2048] = {};
  // With 2048 wide characters the read is limited to 4094 bytes.
  DWORD bytes = sizeof(buffer) - sizeof(wchar_t);  // room for a terminator RegQueryValueExW may not write
  DWORD type = 0;
  const LONG result = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::wstring();
  // The length may include the stored terminator, which the loop below trims.
  std::wstring command(buffer, bytes / sizeof(wchar_t));
  while (!command.empty() && command.back() == L'\0') command.pop_back();
  return command;
}

}  // namespace messenger_sim
