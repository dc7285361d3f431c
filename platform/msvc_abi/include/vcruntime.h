// The compiler runtime's base header, as the STL expects it: calling
// conventions, import markers, packing and the few helpers it names.
#pragma once
#define _VCRUNTIME_H

#include <sal.h>
#include <vadefs.h>
#include <corecrt.h>

#ifndef _CRT_BEGIN_C_HEADER
#  ifdef __cplusplus
// In C++ the pair also opens and closes an extern "C" block, so declarations between them get C
// linkage and 8-byte packing; each BEGIN needs its END, or the brace and the pack stack stay
// unbalanced.
#    define _CRT_BEGIN_C_HEADER __pragma(pack(push, 8)) extern "C" {
#    define _CRT_END_C_HEADER } __pragma(pack(pop))
#  else
// C has no linkage block, so only the packing is pushed and popped.
#    define _CRT_BEGIN_C_HEADER __pragma(pack(push, 8))
#    define _CRT_END_C_HEADER __pragma(pack(pop))
#  endif
#endif

#ifndef _VCRTIMP
// The #ifndef guard lets a definition made earlier in the build take precedence over this import
// marker.
#  define _VCRTIMP __declspec(dllimport)
#endif
#ifndef _CRTIMP2
#  define _CRTIMP2 __declspec(dllimport)
#endif
// msvcp140_1 (memory resources) and msvcp140_2 (special math functions).
#ifndef _CRT_SATELLITE_1
#  define _CRT_SATELLITE_1 __declspec(dllimport)
#endif
#ifndef _CRT_SATELLITE_2
#  define _CRT_SATELLITE_2 __declspec(dllimport)
#endif
#ifndef _VCRT_NOALIAS
#  define _VCRT_NOALIAS __declspec(noalias)
#endif
#ifndef _VCRT_RESTRICT
#  define _VCRT_RESTRICT __declspec(restrict)
#endif
#ifndef _VCRT_ALLOCATOR
#  define _VCRT_ALLOCATOR __declspec(allocator)
#endif
#ifndef _VCRT_JIT_INTRINSIC
#  define _VCRT_JIT_INTRINSIC
#endif

// Matches the pack(push, 8) that the C-header brackets above apply.
#define _CRT_PACKING 8

#ifndef _HAS_CXX17
#  if defined(_MSVC_LANG) && _MSVC_LANG > 201402L
// _MSVC_LANG holds the language level, and a value above 201402L means later than C++14, so C++17
// features are turned on.
#    define _HAS_CXX17 1
#  else
#    define _HAS_CXX17 0
#  endif
#endif
#ifndef _HAS_CXX20
#  if _HAS_CXX17 && _MSVC_LANG > 201703L
// Each level requires the one before it, so _HAS_CXX20 can never be 1 while _HAS_CXX17 is 0, and
// likewise for C++23.
#    define _HAS_CXX20 1
#  else
#    define _HAS_CXX20 0
#  endif
#endif
#ifndef _HAS_CXX23
#  if _HAS_CXX20 && _MSVC_LANG > 202002L
#    define _HAS_CXX23 1
#  else
#    define _HAS_CXX23 0
#  endif
#endif
// Fixed at 1, so the STL always builds its throwing paths.
#define _HAS_EXCEPTIONS 1
#define _CRT_STRINGIZE_(x) #x
// Two steps let a macro argument expand first: _CRT_STRINGIZE(_CRT_PACKING) gives "8", while the
// one-step form gives "_CRT_PACKING".
#define _CRT_STRINGIZE(x) _CRT_STRINGIZE_(x)
#define _CRT_WIDE_(s) L##s
// The same two-step pattern means _CRT_WIDE(__FILE__) expands the file name before the L prefix is
// pasted on.
#define _CRT_WIDE(s) _CRT_WIDE_(s)
#define _CRT_CONCATENATE_(a, b) a##b
#define _CRT_CONCATENATE(a, b) _CRT_CONCATENATE_(a, b)
#define _CRT_APPEND(a, b) _CRT_CONCATENATE(a, b)
#define _CRT_UNPARENTHESIZE_(...) __VA_ARGS__
// _CRT_UNPARENTHESIZE((a, b)) puts the inner macro's name before the parenthesized list, so that
// macro's call strips the parentheses and yields a, b.
#define _CRT_UNPARENTHESIZE(...) _CRT_UNPARENTHESIZE_ __VA_ARGS__

#ifndef __CRTDECL
#  define __CRTDECL __cdecl
#endif
#define __CLR_OR_THIS_CALL
// With no managed code, every CLR-or-native choice falls to the plain native convention.
#define __CLRCALL_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_STDCALL __stdcall
// The deprecation markers expand to nothing, so the functions they decorate raise no warnings.
#define _CRT_INSECURE_DEPRECATE(x)
#define _CRT_INSECURE_DEPRECATE_MEMORY(x)
#define _CRT_DEPRECATE_TEXT(x)
#define _CRT_GUARDOVERFLOW
#define _CRT_HYBRIDPATCHABLE
#define _CRT_NONSTDC_DEPRECATE(x)
#ifndef _CONST_RETURN
#  define _CONST_RETURN
#endif
#ifndef _CRT_ALIGN
#  define _CRT_ALIGN(x) __declspec(align(x))
#endif
#ifndef _CRT_STATIC_ASSERT
// The failure message is the assertion's own source text.
#  define _CRT_STATIC_ASSERT(expr) static_assert((expr), #expr)
#endif
// Only valid for true arrays: a pointer argument divides the pointer's size by the element size
// instead.
#define __crt_countof(a) (sizeof(a) / sizeof(a[0]))
#define _CRT_FUNCTIONS_REQUIRED 1

#ifndef _HAS_NODISCARD
#  define _HAS_NODISCARD 1
#endif
// Both spellings are the standard attribute, used without any language-level test.
#define _NODISCARD [[nodiscard]]
#define _NODISCARD_VCRT [[nodiscard]]

#ifdef __cplusplus
typedef bool __vcrt_bool;
#endif

// Buffer-overrun checks (/GS); this build does not emit them.
_CRT_BEGIN_C_HEADER
extern uintptr_t __security_cookie;
void __cdecl __security_init_cookie(void);
void __fastcall __security_check_cookie(uintptr_t cookie);
__declspec(noreturn) void __cdecl __report_gsfailure(void);
_CRT_END_C_HEADER

// What UCRT's corecrt.h adds and Wine's lacks.
_CRT_BEGIN_C_HEADER
_ACRTIMP __declspec(noreturn) void __cdecl _invalid_parameter_noinfo_noreturn(void);
// Unlike the _noreturn form used by _CRT_SECURE_INVALID_PARAMETER below, this one returns to its
// caller.
_ACRTIMP void __cdecl _invalid_parameter_noinfo(void);
_CRT_END_C_HEADER
#ifndef _CRT_SECURE_INVALID_PARAMETER
#  define _CRT_SECURE_INVALID_PARAMETER(expr) _invalid_parameter_noinfo_noreturn()
#endif
// msvcp140's C-named helpers (_Mbrtowc, _Getcvt).
#ifndef _MRTIMP2
#  define _MRTIMP2 __declspec(dllimport)
#endif
// Markers for /clr:pure, which this build never is.
#ifndef _PGLOBAL
#  define _PGLOBAL
#endif
#ifndef _AGLOBAL
#  define _AGLOBAL
#endif
// msvcp140_codecvt_ids: the char16_t/char32_t converters' ids, unused here.
#ifndef _CRT_SATELLITE_CODECVT_IDS
#  define _CRT_SATELLITE_CODECVT_IDS __declspec(dllimport)
#endif
#ifndef _CRT_SATELLITE_CODECVT_IDS_NOIMPORT
#  define _CRT_SATELLITE_CODECVT_IDS_NOIMPORT
#endif
