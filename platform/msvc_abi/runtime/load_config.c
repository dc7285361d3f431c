/* The load-config directory an MSVC-built image carries: it hands the
   loader the table of registered exception handlers (SafeSEH), which the
   linker builds from every object's .sxdata. */
#include <windows.h>

extern PVOID __safe_se_handler_table[];
extern BYTE __safe_se_handler_count;

const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    .Size = sizeof(IMAGE_LOAD_CONFIG_DIRECTORY32),
    .SEHandlerTable = (DWORD)(ULONG_PTR)__safe_se_handler_table,
    .SEHandlerCount = (DWORD)(ULONG_PTR)&__safe_se_handler_count,
};
