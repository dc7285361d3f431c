// Tries to load kelvo_sdk.dll from its own folder; exit code 0 when the load
// succeeded, 3 when the loader refused it.

#include <windows.h>

int main() {
  HMODULE library = LoadLibraryW(L"kelvo_sdk.dll");
  if (library == nullptr) return 3;
  FreeLibrary(library);
  return 0;
}
