/* The entry point of a DLL: statics are built before DllMain hears of the
   attach, and destroyed after it hears of the detach. */
#include <windows.h>

#include "crt_internal.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  BOOL result;
  if (reason == DLL_PROCESS_ATTACH) {
    kelvo_crt_use_module_exit_list();
    if (kelvo_crt_initialize() != 0) return FALSE;
    result = DllMain(instance, reason, reserved);
    if (!result) kelvo_crt_run_module_exit_list();
    return result;
  }
  result = DllMain(instance, reason, reserved);
  if (reason == DLL_PROCESS_DETACH) kelvo_crt_run_module_exit_list();
  return result;
}
