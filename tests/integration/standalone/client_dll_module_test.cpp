// kelvo_client.dll as a host loads it by name: unloaded while a client is
// open with a request pending, and (where the win32 build has both) beside
// kelvo_sdk.dll in the same process.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "messenger_sim/simulator.h"
#include "support/c_face_module.h"

namespace {

using kelvo_test::CFace;
using kelvo_test::ExecutableFolder;

class ClientDllModule : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(simulator_.Start()); }
  messenger_sim::Simulator simulator_;
};

TEST_F(ClientDllModule, UnloadWithAClientOpenCancelsItsPendingCallbackAndLeavesNoWindow) {
  kelvo_test::ExpectUnloadCancelsAPendingSelection(
      ExecutableFolder() + L"kelvo_client.dll", &simulator_,
      [](CFace& face) { EXPECT_EQ(face.can_unload_now, nullptr) << "not a COM module"; }, [](CFace&) {});
}

#ifdef KELVO_TEST_WITH_KELVO_SDK
TEST_F(ClientDllModule, BesideKelvoSdkInOneProcessEachGetsItsWindowAndAnswers) {
  CFace standalone(ExecutableFolder() + L"kelvo_client.dll");
  CFace sdk(ExecutableFolder() + L"kelvo_sdk.dll");
  ASSERT_TRUE(standalone.loaded());
  ASSERT_TRUE(sdk.loaded());
  kelvo_test::ExpectEachModuleServesItsOwnClient(standalone, sdk);
}
#endif

}  // namespace
