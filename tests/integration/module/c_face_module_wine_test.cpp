// The C face as loaded modules meet it under Wine: two copies of the
// channel code in one process (two libraries built from it), and a library
// unloaded while a host still has a client open with a request pending.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "messenger_sim/simulator.h"
#include "quorvin_standin/host_control.h"
#include "support/c_face_module.h"

namespace {

using kelvo_test::CFace;
using kelvo_test::ExecutableFolder;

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
    kelvo_test::ExpectEachModuleServesItsOwnClient(first, second);
  }
  DeleteFileW(copy.c_str());
}

TEST_F(CFaceModules, UnloadWithAClientOpenCancelsItsPendingCallbackAndLeavesNoWindow) {
  kelvo_test::ExpectUnloadCancelsAPendingSelection(
      ExecutableFolder() + L"kelvo_sdk.dll", &simulator_,
      [](CFace& face) {
        ASSERT_NE(face.can_unload_now, nullptr);
        EXPECT_EQ(face.can_unload_now(), S_OK);
      },
      [](CFace& face) {
        if (face.can_unload_now != nullptr) EXPECT_EQ(face.can_unload_now(), S_FALSE) << "a client is open";
      });
}

}  // namespace
