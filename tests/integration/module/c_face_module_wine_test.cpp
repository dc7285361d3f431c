// The C face as loaded modules meet it under Wine: two copies of the
// channel code in one process (two libraries built from it), and a library
// unloaded while a host still has a client open with a request pending.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kelvo_sdk/kelvo_c.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"
#include "quorvin_standin/host_control.h"
#include "support/c_face_module.h"

namespace {

using kelvo_test::CFace;
using kelvo_test::ExecutableFolder;
using kelvo_test::OnContacts;
using kelvo_test::OpenWithSession;
using kelvo_test::Selection;
using kelvo_test::Session;
using std::chrono::milliseconds;

class CFaceModules : public ::testing::Test {
 protected:
  void SetUp() override {
    host_control::Reset();
    ASSERT_TRUE(simulator_.Start());
  }
  messenger_sim::Simulator simulator_;
};

TEST_F(CFaceModules, TwoCopiesOfTheChannelInOneProcessEachGetTheirWindowAndAnswers) {
  const std::wstring original = ExecutableFolder() + L"kelvo_sdk.dll";
  const std::wstring copy = ExecutableFolder() + L"kelvo_sdk_second_copy.dll";
  ASSERT_TRUE(CopyFileW(original.c_str(), copy.c_str(), FALSE));
  {
    CFace first(original);
    CFace second(copy);
    ASSERT_TRUE(first.loaded());
    ASSERT_TRUE(second.loaded());
    ASSERT_NE(first.module(), second.module());

    Session first_session, second_session;
    kelvo_client* first_client = OpenWithSession(first, &first_session);
    kelvo_client* second_client = OpenWithSession(second, &second_session);
    ASSERT_NE(first_client, nullptr);
    ASSERT_NE(second_client, nullptr);
    EXPECT_EQ(first_session.key_codes, 1);
    EXPECT_EQ(second_session.key_codes, 1);

    Selection first_selection, second_selection;
    ASSERT_EQ(first.select_contacts(first_client, &OnContacts, &first_selection), KELVO_OK);
    ASSERT_EQ(second.select_contacts(second_client, &OnContacts, &second_selection), KELVO_OK);
    ASSERT_TRUE(messenger_sim::PumpUntil(
        [&] { return first_selection.calls > 0 && second_selection.calls > 0; }, milliseconds(5000)));
    EXPECT_EQ(first_selection.calls, 1);
    EXPECT_EQ(second_selection.calls, 1);
    EXPECT_EQ(first_selection.error_code, 0);
    EXPECT_EQ(second_selection.error_code, 0);
    EXPECT_EQ(first.close_client(first_client), KELVO_OK);
    EXPECT_EQ(second.close_client(second_client), KELVO_OK);
  }
  DeleteFileW(copy.c_str());
}

TEST_F(CFaceModules, UnloadWithAClientOpenCancelsItsPendingCallbackAndLeavesNoWindow) {
  Selection pending;
  {
    CFace face(ExecutableFolder() + L"kelvo_sdk.dll");
    ASSERT_TRUE(face.loaded());
    ASSERT_NE(face.can_unload_now, nullptr);
    EXPECT_EQ(face.can_unload_now(), S_OK);
    Session session;
    kelvo_client* client = OpenWithSession(face, &session);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(face.can_unload_now(), S_FALSE) << "a client is open";

    ASSERT_TRUE(simulator_.Apply("on * no-answer", nullptr));
    ASSERT_EQ(face.select_contacts(client, &OnContacts, &pending), KELVO_OK);
    messenger_sim::PumpPending();
    ASSERT_EQ(pending.calls, 0);
    // The host unloads without closing.
  }
  EXPECT_EQ(GetModuleHandleW(L"kelvo_sdk.dll"), nullptr) << "the library must really be unloaded";
  EXPECT_EQ(pending.calls, 1);
  EXPECT_EQ(pending.error_code, KELVO_RESULT_CANCELLED);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"Norvane.Kelvo.IPC-APP", nullptr), nullptr);
  messenger_sim::PumpPending();  // nothing of the library's is left to run
  EXPECT_EQ(pending.calls, 1);
}

}  // namespace
