// Wine's stdlib.h as UCRT declares it: div and ldiv as functions (Wine
// makes them macros on i386, which the STL's using-declarations cannot
// name), quick_exit, and atexit our own (the module's exit list), not
// ucrtbase's.
#pragma once
#define atexit __wine_ucrt_atexit
#define div __wine_ucrt_div
#define ldiv __wine_ucrt_ldiv
#include_next <stdlib.h>
#include <errno.h>
#undef atexit
#undef div
#undef ldiv
#ifdef __cplusplus
extern "C" {
#endif
int __cdecl atexit(void(__cdecl*)(void));
static inline div_t __cdecl div(int num, int denom) {
  div_t r;
  r.quot = num / denom;
  r.rem = num % denom;
  return r;
}
static inline ldiv_t __cdecl ldiv(long num, long denom) {
  ldiv_t r;
  r.quot = num / denom;
  r.rem = num % denom;
  return r;
}
_ACRTIMP unsigned int __cdecl _set_abort_behavior(unsigned int flags, unsigned int mask);
_ACRTIMP int __cdecl at_quick_exit(void(__cdecl*)(void));
_ACRTIMP __declspec(noreturn) void __cdecl quick_exit(int);
#ifdef __cplusplus
}
#endif
