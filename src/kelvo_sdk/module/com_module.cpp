#include "kelvo_sdk/module/com_module.h"

namespace kelvo_module {
namespace {

// LANG_NEUTRAL, SUBLANG_SYS_DEFAULT, SORT_DEFAULT.
constexpr LCID kNeutralSystemLocale = 0x0800;

}  // namespace

FrameLock::FrameLock(Initializer initializer) : ready_(initializer(&section_) != FALSE) {
  if (!ready_ && IsDebuggerPresent()) {
    OutputDebugStringA("ERROR : Unable to initialize critical section in CAtlBaseModule\n");
  }
}

FrameLock::~FrameLock() {
  if (ready_) DeleteCriticalSection(&section_);
}

BOOL CAppModule::DefaultLockInitializer(CRITICAL_SECTION* section) {
  return InitializeCriticalSectionAndSpinCount(section, 0);
}

CAppModule::CAppModule(FrameLock::Initializer initializer)
    : base_module_lock_(initializer),
      com_module_lock_(initializer),
      app_module_lock_(initializer),
      initialized_(base_module_lock_.ready() && com_module_lock_.ready() &&
                   app_module_lock_.ready()) {}

LONG CAppModule::Lock() { return InterlockedIncrement(&lock_count_); }
LONG CAppModule::Unlock() { return InterlockedDecrement(&lock_count_); }

HRESULT CAppModule::DllCanUnloadNow() const { return lock_count_ == 0 ? S_OK : S_FALSE; }

HRESULT CAppModule::DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!initialized_) return E_UNEXPECTED;
  // The object map is empty: no class can be served, so the search never
  // reaches the point where a class factory would be made under the lock.
  (void)clsid;
  (void)iid;
  return CLASS_E_CLASSNOTAVAILABLE;
}

CAppModule::ScopedNeutralThreadLocale::ScopedNeutralThreadLocale() : saved_(GetThreadLocale()) {
  SetThreadLocale(kNeutralSystemLocale);
}

CAppModule::ScopedNeutralThreadLocale::~ScopedNeutralThreadLocale() { SetThreadLocale(saved_); }

HRESULT CAppModule::RegisterObjectMap(bool register_classes) {
  // No classes, no type library and no registry script: every step succeeds
  // without touching the registry.
  (void)register_classes;
  return S_OK;
}

HRESULT CAppModule::DllRegisterServer() {
  ScopedNeutralThreadLocale locale;
  return RegisterObjectMap(true);
}

HRESULT CAppModule::DllUnregisterServer() {
  ScopedNeutralThreadLocale locale;
  const HRESULT result = RegisterObjectMap(false);
  return FAILED(result) ? result : S_OK;
}

CAppModule& AppModule() {
  // Built during the library's static initialisation, before the entry point
  // runs, and destroyed with the other statics at unload.
  static CAppModule module;
  return module;
}

namespace {
// Forces the frame to be built at load, not on first use.
const CAppModule& kFrameAtLoad = AppModule();
}  // namespace

}  // namespace kelvo_module
