/* Initialisers and the exit list. A DLL runs its static destructors when
   it is unloaded, from a list of its own; an executable hands them to
   ucrtbase, which runs them at exit(). */
#include <stdlib.h>

#include "crt_internal.h"

static _onexit_table_t module_exit_list;
static int module_is_dll;

int __cdecl kelvo_crt_initialize(void) {
  if (_initterm_e(__xi_a, __xi_z) != 0) return 1;
  _initterm(__xc_a, __xc_z);
  return 0;
}

void __cdecl kelvo_crt_use_module_exit_list(void) {
  module_is_dll = 1;
  _initialize_onexit_table(&module_exit_list);
}

void __cdecl kelvo_crt_run_module_exit_list(void) {
  if (module_is_dll) _execute_onexit_table(&module_exit_list);
}

int __cdecl atexit(void(__cdecl* function)(void)) {
  if (module_is_dll) return _register_onexit_function(&module_exit_list, (_onexit_t)function);
  return _crt_atexit(function);
}
