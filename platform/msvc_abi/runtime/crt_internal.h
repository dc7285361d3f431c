/* Shared by the runtime stand-in's own sources. */
#pragma once
#include <corecrt_startup.h>

#ifdef __cplusplus
extern "C" {
#endif
_ACRTIMP int __cdecl _initterm_e(_PIFV* first, _PIFV* last);
_ACRTIMP void __cdecl _initterm(_PVFV* first, _PVFV* last);

extern _PIFV __xi_a[], __xi_z[];
extern _PVFV __xc_a[], __xc_z[];

/* Runs the C and C++ initialisers of this module; nonzero on failure. */
int __cdecl kelvo_crt_initialize(void);
/* A DLL keeps its own exit list, run when it is unloaded. */
void __cdecl kelvo_crt_use_module_exit_list(void);
void __cdecl kelvo_crt_run_module_exit_list(void);
#ifdef __cplusplus
}
#endif
