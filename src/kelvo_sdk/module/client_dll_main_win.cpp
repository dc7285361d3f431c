// Entry point of kelvo_client.dll. On FreeLibrary the host's clients close
// while their code is still here: each pending callback gets its final call,
// and no window of ours is left with a procedure that is gone; then the
// window class goes.

#include <windows.h>

#include "kelvo_sdk/c_api/c_lifetime.h"
#include "kelvo_sdk/channel/client_ipc.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  // reserved is null for FreeLibrary and non-null at process exit, when
  // nothing can call into the library any more.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    kelvo_c::CloseAllForUnload();
    kvapi::ClientIpc::ReleaseWindowClass();
  } else if (reason == DLL_PROCESS_DETACH) {
    kelvo_c::NoteProcessExit();
  }
  return TRUE;
}
