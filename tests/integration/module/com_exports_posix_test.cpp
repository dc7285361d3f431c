// The COM entry points as the shared library exports them (plain C names).

#include <windows.h>

#include <gtest/gtest.h>

extern "C" HRESULT DllCanUnloadNow();
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

namespace {

const GUID kSomeClass = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(LinkedHost, ComEntryPointsAnswerAsAnEmptyServer) {
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  EXPECT_EQ(DllGetClassObject(kSomeClass, IID_IUnknown, nullptr), E_POINTER);
  void* object = &object;
  EXPECT_EQ(DllGetClassObject(kSomeClass, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  const LCID before = GetThreadLocale();
  EXPECT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_EQ(GetThreadLocale(), before);
}

}  // namespace
