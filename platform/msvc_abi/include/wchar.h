// Wine's wchar.h with UCRT's conversion state: the STL and ucrtbase both
// take mbstate_t as the 8-byte _Mbstatet, where Wine makes it an int.
#pragma once
#ifndef __WINE_WCHAR_H
#define __WINE_WCHAR_H

#include <corecrt_wctype.h>
#include <corecrt_wdirect.h>
#include <corecrt_wio.h>
#include <corecrt_wprocess.h>
#include <corecrt_wstdio.h>
#include <corecrt_wstdlib.h>
#include <corecrt_wstring.h>
#include <corecrt_wtime.h>
#include <sys/stat.h>
#include <corecrt_mbstate.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef WCHAR_MIN
// wchar_t is 16-bit unsigned in this ABI, so its range runs from 0 to 0xffff.
#define WCHAR_MIN 0U
#define WCHAR_MAX 0xffffU
#endif

#ifndef _WLOCALE_DEFINED
#define _WLOCALE_DEFINED
_ACRTIMP wchar_t* __cdecl _wsetlocale(int, const wchar_t*);
#endif

_ACRTIMP wint_t __cdecl btowc(int);
// The restartable conversions take mbstate_t as the 8-byte _Mbstatet, so the state a caller keeps
// between calls has the layout the runtime DLL writes.
_ACRTIMP size_t __cdecl mbrlen(const char*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbrtowc(wchar_t*, const char*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbsrtowcs(wchar_t*, const char**, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcrtomb(char*, wchar_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcsrtombs(char*, const wchar_t**, size_t, mbstate_t*);
_ACRTIMP int __cdecl wctob(wint_t);
_ACRTIMP int __cdecl mbsinit(const mbstate_t*);
_ACRTIMP long double __cdecl wcstold(const wchar_t*, wchar_t**);
_ACRTIMP errno_t __cdecl wmemcpy_s(wchar_t*, size_t, const wchar_t*, size_t);
_ACRTIMP errno_t __cdecl wmemmove_s(wchar_t*, size_t, const wchar_t*, size_t);
_ACRTIMP int __cdecl vfwscanf(FILE*, const wchar_t*, va_list);
_ACRTIMP int __cdecl vswscanf(const wchar_t*, const wchar_t*, va_list);
_ACRTIMP int __cdecl vwscanf(const wchar_t*, va_list);

// Records no orientation on the stream and returns mode as given, so fwide(f, 0) reports 0 and
// fwide(f, -1) reports -1.
static inline int __cdecl fwide(FILE* file, int mode) { (void)file; return mode; }

// Scans exactly n units without stopping at a null; when n is zero it returns NULL without reading
// s.
static inline wchar_t* wmemchr(const wchar_t* s, wchar_t c, size_t n) {
  for (const wchar_t* end = s + n; s < end; s++)
    if (*s == c) return (wchar_t*)s;
  return NULL;
}
// Compares unsigned 16-bit units, so 0xffff sorts above 1, and the result is only ever -1, 0 or 1.
static inline int wmemcmp(const wchar_t* s1, const wchar_t* s2, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (s1[i] > s2[i]) return 1;
    if (s1[i] < s2[i]) return -1;
  }
  return 0;
}
static inline wchar_t* __cdecl wmemcpy(wchar_t* dst, const wchar_t* src, size_t n) {
  // n counts wide characters, so the byte count is n * sizeof(wchar_t); three units copy six
  // bytes.
  return (wchar_t*)memcpy(dst, src, n * sizeof(wchar_t));
}
static inline wchar_t* __cdecl wmemmove(wchar_t* dst, const wchar_t* src, size_t n) {
  // memmove copes with overlapping ranges, so dst and src may share storage.
  return (wchar_t*)memmove(dst, src, n * sizeof(wchar_t));
}
static inline wchar_t* __cdecl wmemset(wchar_t* s, wchar_t c, size_t n) {
  // A unit-by-unit loop is used because memset fills single bytes and each wchar_t here is two
  // bytes.
  for (size_t i = 0; i < n; i++) s[i] = c;
  return s;
}

#ifdef __cplusplus
}
#endif
#endif
