#pragma once

// The least in-process COM server frame the library needs: a lock count, an
// empty object map, no type library, no registry script. It stands where an
// ATL DLL module would, with the same answers from the four entry points.

#include <windows.h>

namespace kelvo_module {

// One critical section of the frame. Set-up can fail (as
// InitializeCriticalSectionAndSpinCount can); the frame then refuses the load.
class FrameLock {
 public:
  using Initializer = BOOL (*)(CRITICAL_SECTION*);
  explicit FrameLock(Initializer initializer);
  ~FrameLock();
  FrameLock(const FrameLock&) = delete;
  FrameLock& operator=(const FrameLock&) = delete;

  bool ready() const { return ready_; }

 private:
  CRITICAL_SECTION section_{};
  bool ready_ = false;
};

class CAppModule {
 public:
  // `initializer` sets up each critical section; tests pass a failing one.
  explicit CAppModule(FrameLock::Initializer initializer = &DefaultLockInitializer);
  CAppModule(const CAppModule&) = delete;
  CAppModule& operator=(const CAppModule&) = delete;

  // False when a critical section could not be set up: the load is refused.
  bool initialized() const { return initialized_; }

  LONG Lock();
  LONG Unlock();

  HRESULT DllCanUnloadNow() const;
  HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);
  HRESULT DllRegisterServer();
  HRESULT DllUnregisterServer();

  static BOOL DefaultLockInitializer(CRITICAL_SECTION* section);

 private:
  // Registration runs under the neutral locale so that formatted registry
  // values do not depend on the user's settings.
  class ScopedNeutralThreadLocale {
   public:
    ScopedNeutralThreadLocale();
    ~ScopedNeutralThreadLocale();

   private:
    LCID saved_;
  };

  HRESULT RegisterObjectMap(bool register_classes);

  FrameLock base_module_lock_;  // module handle and its lock
  FrameLock com_module_lock_;   // object map and its lock
  FrameLock app_module_lock_;   // this module's own lock
  volatile LONG lock_count_ = 0;
  bool initialized_ = false;
};

// The process-wide frame, built when the library loads.
CAppModule& AppModule();

}  // namespace kelvo_module
