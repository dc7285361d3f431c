// The COM entry points as the shared library exports them (plain C names).

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/kv_client_wrapper.h"

extern "C" HRESULT DllCanUnloadNow();
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

namespace {

// An arbitrary class id; the library serves no class, so any id gets the same answer.
const GUID kSomeClass = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(LinkedHost, ComEntryPointsAnswerAsAnEmptyServer) {
  EXPECT_EQ(DllGetClassObject(kSomeClass, IID_IUnknown, nullptr), E_POINTER);
  // Points at itself so the test can see DllGetClassObject clear it to nullptr.
  void* object = &object;
  EXPECT_EQ(DllGetClassObject(kSomeClass, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  // Registering and unregistering must leave the thread's locale as they found it.
  const LCID before = GetThreadLocale();
  EXPECT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_EQ(GetThreadLocale(), before);
}

TEST(LinkedHost, DllCanUnloadNowIsFalseWhileAClientOfAnyFaceLives) {
  // The factories tried earlier in this process keep the shared client.
  const HRESULT before = DllCanUnloadNow();
  // A shared client left by earlier tests already makes the answer S_FALSE.
  EXPECT_EQ(before, GetClientWrapperInstance() ? S_FALSE : S_OK);
  {
    const auto client = std::make_shared<KVClinetWrapper>();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  }
  kelvo_client* c_client = nullptr;
  kelvo_config config{};
  config.size = sizeof config;
  // Every text field is empty, and the open still succeeds.
  config.app_id = config.open_user_id = config.nonce = config.signature = config.state = "";
  kelvo_handlers handlers{};
  handlers.size = sizeof handlers;
  handlers.key_code = [](void*, const kelvo_key_code_event*) {};
  ASSERT_EQ(kelvo_client_open(&config, &handlers, &c_client), KELVO_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  EXPECT_EQ(kelvo_client_close(c_client), KELVO_OK);
  // Closing the C client returns the answer to its starting value, so that client no longer keeps
  // the library loaded.
  EXPECT_EQ(DllCanUnloadNow(), before);
}

}  // namespace
