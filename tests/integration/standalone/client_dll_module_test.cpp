// kelvo_client.dll as a host loads it by name: unloaded while a client is
// open with a request pending, and (where the win32 build has both) beside
// kelvo_sdk.dll in the same process.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "kelvo_sdk/kelvo_c.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"
#include "support/c_face_module.h"

namespace {

using kelvo_test::CFace;
using kelvo_test::ExecutableFolder;
using kelvo_test::OnContacts;
using kelvo_test::OpenWithSession;
using kelvo_test::Selection;
using kelvo_test::Session;
using std::chrono::milliseconds;

class ClientDllModule : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(simulator_.Start()); }
  messenger_sim::Simulator simulator_;
};

TEST_F(ClientDllModule, UnloadWithAClientOpenCancelsItsPendingCallbackAndLeavesNoWindow) {
  Selection pending;
  {
    CFace face(ExecutableFolder() + L"kelvo_client.dll");
    ASSERT_TRUE(face.loaded());
    EXPECT_EQ(face.can_unload_now, nullptr) << "not a COM module";
    Session session;
    kelvo_client* client = OpenWithSession(face, &session);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(simulator_.Apply("on * no-answer", nullptr));
    ASSERT_EQ(face.select_contacts(client, &OnContacts, &pending), KELVO_OK);
    messenger_sim::PumpPending();
    ASSERT_EQ(pending.calls, 0);
    // The host unloads without closing.
  }
  EXPECT_EQ(GetModuleHandleW(L"kelvo_client.dll"), nullptr) << "the library must really be unloaded";
  EXPECT_EQ(pending.calls, 1);
  EXPECT_EQ(pending.error_code, KELVO_RESULT_CANCELLED);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"Norvane.Kelvo.IPC-APP", nullptr), nullptr);
  messenger_sim::PumpPending();  // nothing of the library's is left to run
  EXPECT_EQ(pending.calls, 1);
}

#ifdef KELVO_TEST_WITH_KELVO_SDK
TEST_F(ClientDllModule, BesideKelvoSdkInOneProcessEachGetsItsWindowAndAnswers) {
  CFace standalone(ExecutableFolder() + L"kelvo_client.dll");
  CFace sdk(ExecutableFolder() + L"kelvo_sdk.dll");
  ASSERT_TRUE(standalone.loaded());
  ASSERT_TRUE(sdk.loaded());
  Session standalone_session, sdk_session;
  kelvo_client* standalone_client = OpenWithSession(standalone, &standalone_session);
  kelvo_client* sdk_client = OpenWithSession(sdk, &sdk_session);
  ASSERT_NE(standalone_client, nullptr);
  ASSERT_NE(sdk_client, nullptr);

  Selection standalone_selection, sdk_selection;
  ASSERT_EQ(standalone.select_contacts(standalone_client, &OnContacts, &standalone_selection), KELVO_OK);
  ASSERT_EQ(sdk.select_contacts(sdk_client, &OnContacts, &sdk_selection), KELVO_OK);
  ASSERT_TRUE(messenger_sim::PumpUntil(
      [&] { return standalone_selection.calls > 0 && sdk_selection.calls > 0; }, milliseconds(5000)));
  EXPECT_EQ(standalone_selection.calls, 1);
  EXPECT_EQ(sdk_selection.calls, 1);
  EXPECT_EQ(standalone_selection.error_code, 0);
  EXPECT_EQ(sdk_selection.error_code, 0);
  EXPECT_EQ(standalone.close_client(standalone_client), KELVO_OK);
  EXPECT_EQ(sdk.close_client(sdk_client), KELVO_OK);
}
#endif

}  // namespace
