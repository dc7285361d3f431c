// Exception-handling hooks as UCRT declares them: C names exported by
// ucrtbase (Wine's header gives them C++ linkage).
#pragma once
#define __WINE_EH_H
#include <corecrt.h>

#pragma pack(push, 8)
extern "C" {
// Only pointers to it are used here, so an incomplete declaration is enough.
struct _EXCEPTION_POINTERS;
typedef void(__cdecl* terminate_handler)(void);
typedef void(__cdecl* terminate_function)(void);
typedef void(__cdecl* unexpected_handler)(void);
typedef void(__cdecl* unexpected_function)(void);
// The unsigned int is the structured exception's code and the pointer refers to its exception
// record and context.
typedef void(__cdecl* _se_translator_function)(unsigned int, struct _EXCEPTION_POINTERS*);

_ACRTIMP __declspec(noreturn) void __cdecl terminate(void) throw();
_ACRTIMP __declspec(noreturn) void __cdecl unexpected(void);
// Returns the handler that was installed before, while _get_terminate reads the current one
// without changing it.
_ACRTIMP terminate_handler __cdecl set_terminate(terminate_handler) throw();
_ACRTIMP terminate_handler __cdecl _get_terminate(void);
_ACRTIMP unexpected_handler __cdecl set_unexpected(unexpected_handler) throw();
_ACRTIMP unexpected_handler __cdecl _get_unexpected(void);
// Counts exceptions thrown but not yet caught on the calling thread.
_ACRTIMP int __cdecl __uncaught_exceptions(void);
}
#pragma pack(pop)
