// Entry point of kelvo_sdk.dll. The runtime has built the statics (the COM
// frame and the constant strings) before this runs.

#include <windows.h>

#include "kelvo_sdk/module/com_module.h"
#include "kelvo_sdk/module/unload.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // A frame without its locks cannot serve; refuse the load.
      return kelvo_module::AppModule().initialized() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // reserved is null for FreeLibrary and non-null at process exit, when
      // nothing can call into the library any more (nor the library safely
      // into the host: the C face's pending callbacks are then dropped).
      if (reserved == nullptr) {
        kelvo_module::ReleaseForUnload();
      } else {
        kelvo_module::NoteProcessExit();
      }
      return TRUE;
    default:
      return TRUE;
  }
}
