// Wine's stdio.h plus the vscanf family that UCRT defines inline.
#pragma once
#include_next <stdio.h>
#include <corecrt_mbstate.h>
#ifdef __cplusplus
extern "C" {
#endif
_ACRTIMP errno_t __cdecl _get_stream_buffer_pointers(FILE*, char***, char***, int**);
// Each wrapper passes the local scanf options and a NULL locale to the runtime's common entry, so
// the current locale applies.
static inline int __cdecl vfscanf(FILE* file, const char* format, va_list args) {
  return __stdio_common_vfscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, file, format, NULL, args);
}
static inline int __cdecl vscanf(const char* format, va_list args) {
  return __stdio_common_vfscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, stdin, format, NULL, args);
}
static inline int __cdecl vsscanf(const char* buffer, const char* format, va_list args) {
  // A length of (size_t)-1 makes the runtime read the buffer up to its terminating null instead of
  // a counted length.
  return __stdio_common_vsscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, buffer, (size_t)-1, format, NULL, args);
}
#ifdef __cplusplus
}
#endif
