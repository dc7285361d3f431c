// The COM module frame on its own: lock count, the empty object map, the
// locale handling of the register calls, and a frame whose set-up failed.

#include <windows.h>

#include <gtest/gtest.h>

#include "kelvo_sdk/module/com_module.h"

namespace {

// Returns FALSE whatever it is given, so passing it to CAppModule's constructor puts the frame in
// the state where its lock set-up failed.
BOOL FailingLockInitializer(CRITICAL_SECTION*) { return FALSE; }

const GUID kSomeClass = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kSomeInterface = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

TEST(ModuleFrame, UnloadableOnlyWhileNothingHoldsALock) {
  kelvo_module::CAppModule module;
  ASSERT_TRUE(module.initialized());
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  // Lock and Unlock return the new count: going from 0 to 1 makes DllCanUnloadNow answer S_FALSE,
  // and going back to 0 restores S_OK.
  EXPECT_EQ(module.Lock(), 1);
  EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
  EXPECT_EQ(module.Unlock(), 0);
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST(ModuleFrame, ServesNoClassObject) {
  kelvo_module::CAppModule module;
  EXPECT_EQ(module.DllGetClassObject(kSomeClass, kSomeInterface, nullptr), E_POINTER);

  void* object = &module;  // must be cleared
  // Seeding the out-parameter with a non-null address shows that the call writes nullptr into it,
  // not just that it returns an error.
  EXPECT_EQ(module.DllGetClassObject(kSomeClass, kSomeInterface, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
}

TEST(ModuleFrame, RegisterCallsSucceedAndRestoreTheThreadLocale) {
  kelvo_module::CAppModule module;
  // The locale is read once before both calls and compared after each one, so any change a
  // register call makes must be undone before it returns.
  const LCID before = GetThreadLocale();
  EXPECT_EQ(module.DllRegisterServer(), S_OK);
  EXPECT_EQ(GetThreadLocale(), before);
  EXPECT_EQ(module.DllUnregisterServer(), S_OK);
  EXPECT_EQ(GetThreadLocale(), before);
}

TEST(ModuleFrame, AFailedLockSetUpMarksTheFrameUninitialised) {
  kelvo_module::CAppModule module(&FailingLockInitializer);
  EXPECT_FALSE(module.initialized());

  void* object = &module;
  EXPECT_EQ(module.DllGetClassObject(kSomeClass, kSomeInterface, &object), E_UNEXPECTED);
  EXPECT_EQ(object, nullptr);
  // Even on an uninitialised frame a null out-pointer still gets E_POINTER, so the pointer check
  // is answered ahead of the initialised check.
  EXPECT_EQ(module.DllGetClassObject(kSomeClass, kSomeInterface, nullptr), E_POINTER);
}

TEST(ModuleFrame, TheProcessWideFrameIsReady) {
  EXPECT_TRUE(kelvo_module::AppModule().initialized());
  // Two calls giving the same address show that AppModule() hands out one object for the process.
  EXPECT_EQ(&kelvo_module::AppModule(), &kelvo_module::AppModule());
}

}  // namespace
