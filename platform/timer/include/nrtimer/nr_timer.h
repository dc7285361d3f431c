#pragma once

// Timer service (Common): one-shot timeouts that call back through a
// reference-counted COM-style interface on the thread that set them.
#include <windows.h>
#include <unknwn.h>

#if defined(_WIN32)
#  if defined(COMMON_EXPORTS)
#    define COMMON_API __declspec(dllexport)
#  else
#    define COMMON_API __declspec(dllimport)
#  endif
#else
#  define COMMON_API __attribute__((visibility("default")))
#endif

struct INRTimerCallback : public IUnknown {
  // The timeout set for this object and id has expired.
  virtual HRESULT STDMETHODCALLTYPE OnTimer(unsigned int timer_id) = 0;
  // Orders timeouts that fall due at the same instant: higher first.
  virtual int STDMETHODCALLTYPE GetTimerPriority() = 0;
  // A pending timeout for this object and id was erased before it fired.
  virtual void STDMETHODCALLTYPE OnTimerErased(unsigned int timer_id) = 0;
};

// {0AB2C872-5004-4948-83F6-B1D965D446F4}
extern "C++" COMMON_API const IID IID_INRTimerCallback;

namespace NRTimer {

// After about `milliseconds`, calls callback->OnTimer(timer_id) once, on the
// calling thread while it pumps messages. The service holds a reference
// while the timeout is pending. Setting the same (callback, id) again
// replaces the pending timeout. A null callback is ignored.
COMMON_API void SetTimeout(unsigned int milliseconds, INRTimerCallback* callback, unsigned int timer_id);

// Drops the pending timeout for (callback, id), calls OnTimerErased and
// releases the reference; with none pending nothing happens.
COMMON_API void EraseTimerCallback(INRTimerCallback* callback, unsigned int timer_id);

}  // namespace NRTimer
