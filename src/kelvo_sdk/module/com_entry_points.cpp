// The four self-registration entry points of an in-process COM server,
// exported by their plain names (the build strips stdcall decoration).

#include <windows.h>

#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/module/com_module.h"

#if defined(_MSC_VER)
// Exported by the module's .def file, under their plain names.
#define KELVO_COM_EXPORT extern "C"
#elif defined(_WIN32)
#define KELVO_COM_EXPORT extern "C" __declspec(dllexport)
#else
#define KELVO_COM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KELVO_COM_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // A live channel (a client of any face, the C face's included) has a
  // window whose procedure is in this library.
  if (kvapi::ClientIpc::LiveCount() != 0) return S_FALSE;
  return kelvo_module::AppModule().DllCanUnloadNow();
}

KELVO_COM_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                         LPVOID* object) {
  return kelvo_module::AppModule().DllGetClassObject(clsid, iid, object);
}

KELVO_COM_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() {
  return kelvo_module::AppModule().DllRegisterServer();
}

KELVO_COM_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return kelvo_module::AppModule().DllUnregisterServer();
}
