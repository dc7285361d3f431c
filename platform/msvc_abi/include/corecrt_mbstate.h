// UCRT's multibyte conversion state.
#pragma once
#include <corecrt.h>
#ifndef _MBSTATET_DEFINED
#define _MBSTATET_DEFINED
// Four-byte _Wchar plus two two-byte fields make eight bytes with no padding.
typedef struct _Mbstatet {
  unsigned long _Wchar;
  unsigned short _Byte, _State;
} _Mbstatet;
typedef _Mbstatet mbstate_t;
#endif
