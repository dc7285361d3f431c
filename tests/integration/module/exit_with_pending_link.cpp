// A host that ends its process with a link request still pending, without
// unloading the library: the library must not call back into the host while
// the process ends (the host's code and state may already be gone). The
// callback would leave a marker file; the test checks there is none.

#include <windows.h>

#include <cstdint>

#include "kelvo_sdk/kelvo_c.h"

namespace {

const wchar_t* g_marker = nullptr;

void KELVO_CALL OnWindow(void*, std::int64_t, std::uintptr_t) {
  HANDLE file = CreateFileW(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  g_marker = argv[1];
  HMODULE library = LoadLibraryW(L"kelvo_sdk.dll");
  if (library == nullptr) return 3;
  auto get_window = reinterpret_cast<decltype(&kelvo_link_get_window)>(
      reinterpret_cast<void*>(GetProcAddress(library, "kelvo_link_get_window")));
  if (get_window == nullptr || get_window(1, 2, 3, 4, &OnWindow, nullptr) != KELVO_OK) return 4;
  return 0;  // the process ends with the request pending and the library loaded
}
