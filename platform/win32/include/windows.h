/*
 * Declares the user32 and kernel32 subset for non-Windows builds, with the Windows names, widths
 * and numeric values, so one source builds against either header. Fixed-width typedefs keep
 * Windows sizes on LP64 platforms. DECLARE_HANDLE makes each handle kind a distinct pointer type.
 * The word, HRESULT and locale macros reproduce the Windows bit packing, and the Interlocked
 * functions map onto GCC atomic builtins.
 */
#pragma once

// In-process stand-in for the user32/kernel32 subset used on non-Windows
// builds. Names, types and numeric values are the Windows ones, so the same
// source compiles against this header and against the real <windows.h>.
// Semantics follow Windows within one process: windows belong to the thread
// that created them, SendMessageW calls the window procedure synchronously,
// message-only windows are found only through FindWindowExW(HWND_MESSAGE, ...).

#if defined(_WIN32)
#error "the stand-in windows.h is for non-Windows builds only"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

// Default visibility keeps these symbols exported even when the library is built with hidden
// visibility.
#define KELVO_WIN32_API __attribute__((visibility("default")))

#ifndef EXTERN_C
#define EXTERN_C extern "C"
#endif

// Calling conventions do not exist on this ABI.
#ifndef __stdcall
#define __stdcall
#endif
#ifndef __cdecl
#define __cdecl
#endif
#define WINAPI
#define WINAPIV
#define APIENTRY
#define CALLBACK
#define STDMETHODCALLTYPE
#define STDMETHODVCALLTYPE
#define STDAPICALLTYPE
// STDAPI gives C linkage and an HRESULT result, so exported COM entry points keep unmangled names.
#define STDAPI EXTERN_C HRESULT STDAPICALLTYPE
#define STDAPI_(type) EXTERN_C type STDAPICALLTYPE
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
// STDMETHOD declares a virtual member; appending PURE makes it pure, as in the Windows COM
// headers.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0
#define DECLSPEC_NOVTABLE

// ---- Basic types (Windows widths: LONG and DWORD are 32 bits) ----
#define VOID void
typedef int BOOL;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef unsigned char BYTE;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef unsigned short WORD;
// DWORD, LONG and ULONG use fixed 32-bit types because long is 64 bits on LP64 platforms. The
// Windows meaning of each constant and cast below depends on that width.
typedef std::uint32_t DWORD;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef unsigned int UINT;
typedef int INT;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef std::uint64_t DWORD64;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef wchar_t WCHAR;
// These track pointer width, so a pointer or handle round-trips through them, as GWLP_USERDATA
// storage needs.
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef std::size_t SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
// HRESULT is signed, so SUCCEEDED and FAILED test only the sign bit.
typedef LONG HRESULT;
typedef DWORD LCID;
typedef WORD LANGID;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef const char* LPCSTR;
typedef const char* PCSTR;
typedef char* LPSTR;
typedef char* PSTR;
typedef const wchar_t* LPCWSTR;
typedef const wchar_t* PCWSTR;
typedef wchar_t* LPWSTR;
typedef wchar_t* PWSTR;

typedef void* HANDLE;
// Each handle gets its own empty struct type, so passing an HINSTANCE where an HWND is expected
// does not compile.
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HKEY);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define MAX_PATH 260
// INFINITE is the all-ones DWORD that timeout parameters treat as no timeout.
#define INFINITE 0xFFFFFFFF

// ---- Word and atom helpers ----
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// Example: LOWORD(0x12345678) is 0x5678 and HIWORD is 0x1234; only the low 32 bits count even when
// the argument is pointer-sized.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// MAKELONG(0x5678, 0x1234) is 0x12345678. When the high word is 0x8000 or more, the LONG result is
// negative.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The DWORD cast in between zero-extends, so a negative MAKELONG does not sign-extend into a
// 64-bit WPARAM.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The wide form: this code base calls the W functions only.
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
// IS_INTRESOURCE treats any pointer value below 0x10000 as such an integer rather than a string.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

// ---- HRESULT ----
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
// Example: E_FAIL is 0x80004005; cast to the 32-bit LONG it is negative, so FAILED is true.
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_POINTER ((HRESULT)0x80004003u)
#define E_ABORT ((HRESULT)0x80004004u)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFu)
#define E_ACCESSDENIED ((HRESULT)0x80070005u)
#define E_HANDLE ((HRESULT)0x80070006u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111u)
#define SELFREG_E_TYPELIB ((HRESULT)0x80040200u)
#define SELFREG_E_CLASS ((HRESULT)0x80040201u)
// Positive Win32 codes get facility 7 and the failure bit, and zero or negative values pass
// through unchanged. Example: ERROR_ACCESS_DENIED 5 becomes 0x80070005, which equals
// E_ACCESSDENIED, and ERROR_OUTOFMEMORY 14 becomes E_OUTOFMEMORY.
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFFu) | (7u << 16) | 0x80000000u)))

// ---- Error codes (GetLastError) ----
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NO_ASSOCIATION 1155L
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_THREAD_ID 1444L

// ---- Locales ----
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SORT_DEFAULT 0x0
// Example: MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) is 1 << 10 = 0x0400, and MAKELCID of that
// with SORT_DEFAULT is also 0x0400, the value of LOCALE_USER_DEFAULT.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_INVARIANT 0x007f

// ---- Messages ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_COPYDATA 0x004A
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// These are sentinel pointer values, never real windows. HWND_MESSAGE, passed as the parent to
// CreateWindowExW, makes a message-only window.
#define HWND_MESSAGE ((HWND)-3)
#define HWND_BROADCAST ((HWND)0xffff)
#define HWND_DESKTOP ((HWND)0)

// Negative indices select built-in window data, and non-negative ones select extra bytes. The GWLP
// forms share the same values.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5

// These are the Windows bounds on a SetTimer elapse, in milliseconds.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// ---- Structures ----
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

// MSG has the Windows field order; time and pt are filled for messages that GetMessageW or
// PeekMessageW returns.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

// Recursive, like the Windows one. The lock lives behind the pointer.
typedef struct _RTL_CRITICAL_SECTION {
  void* impl;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

// ---- GUIDs and COM ----
typedef struct _GUID {
  std::uint32_t Data1;
  unsigned short Data2;
  unsigned short Data3;
  unsigned char Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
#define REFGUID const GUID&
#define REFIID const IID&
#define REFCLSID const CLSID&

inline int InlineIsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline int IsEqualGUID(REFGUID a, REFGUID b) { return InlineIsEqualGUID(a, b); }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
// These operators let IIDs and CLSIDs compare with == as well as IsEqualGUID.
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b) != 0; }
inline bool operator!=(REFGUID a, REFGUID b) { return !(a == b); }

// The slot order is QueryInterface, AddRef, Release, as in COM; derived interfaces such as
// INRTimerCallback append their own methods after these three.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

EXTERN_C KELVO_WIN32_API const IID IID_IUnknown;
EXTERN_C KELVO_WIN32_API const IID IID_IClassFactory;

// ---- Interlocked (atomic, full barrier) ----
inline LONG InterlockedIncrement(LONG volatile* addend) { return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* addend) { return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
// On failure the builtin writes the current value into comparand, and on success it already holds
// that value, so the old value is returned either way. Example: 5 with comparand 5 and exchange 9
// stores 9 and returns 5, while 7 stays 7 and returns 7.
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

extern "C" {

// ---- kernel32 ----
KELVO_WIN32_API DWORD WINAPI GetLastError(void);
KELVO_WIN32_API VOID WINAPI SetLastError(DWORD error);
KELVO_WIN32_API DWORD WINAPI GetCurrentProcessId(void);
KELVO_WIN32_API DWORD WINAPI GetCurrentThreadId(void);
KELVO_WIN32_API VOID WINAPI Sleep(DWORD milliseconds);
KELVO_WIN32_API DWORD WINAPI GetTickCount(void);
KELVO_WIN32_API ULONGLONG WINAPI GetTickCount64(void);
KELVO_WIN32_API LCID WINAPI GetThreadLocale(void);
KELVO_WIN32_API BOOL WINAPI SetThreadLocale(LCID locale);
KELVO_WIN32_API VOID WINAPI OutputDebugStringA(LPCSTR text);
KELVO_WIN32_API VOID WINAPI OutputDebugStringW(LPCWSTR text);
KELVO_WIN32_API BOOL WINAPI IsDebuggerPresent(void);
KELVO_WIN32_API HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name);
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x1
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x2
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x4
// Everything here lives in one module: every address belongs to it.
KELVO_WIN32_API BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR module_name, HMODULE* module);
KELVO_WIN32_API DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR filename, DWORD size);
KELVO_WIN32_API BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);
KELVO_WIN32_API VOID WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
KELVO_WIN32_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count);
KELVO_WIN32_API VOID WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
KELVO_WIN32_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
KELVO_WIN32_API VOID WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
KELVO_WIN32_API VOID WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- user32: classes and windows ----
KELVO_WIN32_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* window_class);
KELVO_WIN32_API BOOL WINAPI UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
KELVO_WIN32_API HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style,
                                            int x, int y, int width, int height, HWND parent, HMENU menu,
                                            HINSTANCE instance, LPVOID param);
KELVO_WIN32_API BOOL WINAPI DestroyWindow(HWND hwnd);
KELVO_WIN32_API BOOL WINAPI IsWindow(HWND hwnd);
KELVO_WIN32_API HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR window_name);
KELVO_WIN32_API HWND WINAPI FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name);
KELVO_WIN32_API DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id);
KELVO_WIN32_API LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value);
KELVO_WIN32_API LONG WINAPI GetWindowLongW(HWND hwnd, int index);
KELVO_WIN32_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
KELVO_WIN32_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index);
KELVO_WIN32_API LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
KELVO_WIN32_API LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// ---- user32: messages and timers ----
KELVO_WIN32_API LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
KELVO_WIN32_API BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
KELVO_WIN32_API BOOL WINAPI PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
KELVO_WIN32_API BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);
KELVO_WIN32_API BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
KELVO_WIN32_API BOOL WINAPI TranslateMessage(const MSG* msg);
KELVO_WIN32_API LRESULT WINAPI DispatchMessageW(const MSG* msg);
KELVO_WIN32_API VOID WINAPI PostQuitMessage(int exit_code);
// SetTimer returns 0 on failure. A window timer repeats until KillTimer, which is why the registry
// kills each one when it fires.
KELVO_WIN32_API UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
KELVO_WIN32_API BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);

}  // extern "C"
