// Wine's time.h plus C11's timespec. Wine's time_t is 32 bits on i386
// (UCRT's is 64), so timespec_get goes to the matching 32-bit entry; the
// library itself reads the clock with _time64.
#pragma once
#include_next <time.h>
#ifndef _CRT_TIMESPEC_DEFINED
#define _CRT_TIMESPEC_DEFINED
#ifdef __cplusplus
extern "C" {
#endif
struct timespec {
  time_t tv_sec;
  long tv_nsec;
};
struct _timespec32 {
  __time32_t tv_sec;
  long tv_nsec;
};
_ACRTIMP int __cdecl _timespec32_get(struct _timespec32*, int);
#ifndef TIME_UTC
#define TIME_UTC 1
#endif
static inline errno_t __cdecl localtime_s(struct tm* result, const time_t* time) {
  return _localtime32_s(result, time);
}
static inline int __cdecl timespec_get(struct timespec* ts, int base) {
  return _timespec32_get((struct _timespec32*)ts, base);
}
#ifdef __cplusplus
}
#endif
#endif
