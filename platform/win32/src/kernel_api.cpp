// kernel32 subset: errors, identities, time, locale, modules, locks.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "process_identity.h"
#include "standin_state.h"

namespace {

// Kept per thread, as on Windows: an error set on one thread is not seen by GetLastError on
// another.
thread_local DWORD t_last_error = ERROR_SUCCESS;
// Each thread starts with this value, and SetThreadLocale changes only the calling thread's copy.
thread_local LCID t_locale = 0x0409;

// The executable's module handle, as Windows loads it by default.
HMODULE ExecutableModule() { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000)); }

// Decodes one UTF-8 sequence per step. A bad lead byte, a truncated sequence or a bad continuation
// byte becomes one U+FFFD, and decoding resumes at the next byte. Example: for bytes C3 A9,
// lead>>5 is 6, so there is one extra byte, and the code is (0xC3 & 0x1F)<<6 | (0xA9 & 0x3F) =
// 0xE9.
std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // The last continuation byte must fall inside the text. With extra 2 at i = size-2, the test
    // i+2 < size fails and one U+FFFD is emitted.
    bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      out.push_back(L'\xFFFD');
      ++i;
      continue;
    }
    // Masks the lead byte down to its payload bits: 0x3F>>1 keeps five bits for a two-byte lead,
    // 0x3F>>2 keeps four, and 0x3F>>3 keeps three.
    std::uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(static_cast<wchar_t>(code));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

extern "C" {

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

DWORD WINAPI GetLastError(void) { return t_last_error; }
VOID WINAPI SetLastError(DWORD error) { t_last_error = error; }

DWORD WINAPI GetCurrentProcessId(void) { return win32_standin::detail::CurrentProcessId(); }

// Ids like Windows ones: small, non-zero multiples of four, never reused.
DWORD WINAPI GetCurrentThreadId(void) {
  // A shared counter: each thread takes the next value once, on its first call, and keeps it. Ids
  // therefore go 0x104, 0x108, 0x10C, and so on.
  static std::atomic<DWORD> next_id{0x104};
  thread_local const DWORD id = next_id.fetch_add(4);
  return id;
}

VOID WINAPI Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG WINAPI GetTickCount64(void) {
  using namespace std::chrono;
  // Counts milliseconds of the steady clock, so the value never goes backwards. GetTickCount keeps
  // only the low 32 bits of it.
  return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }

LCID WINAPI GetThreadLocale(void) { return t_locale; }

BOOL WINAPI SetThreadLocale(LCID locale) {
  t_locale = locale;
  return TRUE;
}

// Without a debugger attached Windows discards these, and so do we.
VOID WINAPI OutputDebugStringA(LPCSTR text) { (void)text; }
VOID WINAPI OutputDebugStringW(LPCWSTR text) { (void)text; }
BOOL WINAPI IsDebuggerPresent(void) { return FALSE; }

// Only a null name, which means the executable itself, is known. Any named module fails with
// ERROR_MOD_NOT_FOUND.
HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name) {
  if (!module_name) return ExecutableModule();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR module_name, HMODULE* module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) != 0 ? ExecutableModule() : GetModuleHandleW(module_name);
  return *module != nullptr;
}

// Accepts only a null handle or the executable's handle. The path is read from the /proc/self/exe
// link and converted from UTF-8.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR filename, DWORD size) {
  if (module && module != ExecutableModule()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const std::wstring wide = Utf8ToWide(std::string(path, static_cast<std::size_t>(length)));
  // The link is read before the buffer is checked. If readlink fails, the result is
  // ERROR_FILE_NOT_FOUND even when the buffer is null or empty.
  if (!filename || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Truncation copies size-1 characters, adds a terminator and returns size. Example: a
  // 10-character path with size 8 copies 7 characters and returns 8.
  if (wide.size() >= size) {
    wide.copy(filename, size - 1);
    filename[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  wide.copy(filename, wide.size());
  filename[wide.size()] = L'\0';
  return static_cast<DWORD>(wide.size());
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE module) {
  (void)module;
  return TRUE;
}

VOID WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  // Stores a heap-allocated recursive_mutex, so one thread may enter the same section repeatedly.
  // DeleteCriticalSection frees it.
  if (section) section->impl = new std::recursive_mutex();
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count) {
  (void)spin_count;
  InitializeCriticalSection(section);
  return TRUE;
}

VOID WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  // Requires that InitializeCriticalSection has already run, because impl is used without a check.
  static_cast<std::recursive_mutex*>(section->impl)->lock();
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}

VOID WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

VOID WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  delete static_cast<std::recursive_mutex*>(section->impl);
  // After the delete, impl is null, so deleting the same section again deletes a null pointer,
  // which does nothing.
  section->impl = nullptr;
}

}  // extern "C"
