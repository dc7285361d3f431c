// Simulated process identity and thread ownership of windows.
#include <thread>

#include "test_window.h"

namespace standin_test {
namespace {

class ProcessTest : public StandinTest {};

DWORD OwnerProcess(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

TEST_F(ProcessTest, ScopedProcessOwnsTheWindowsCreatedInIt) {
  EXPECT_EQ(GetCurrentProcessId(), win32_standin::kDefaultProcessId);
  TestWindow ours(kClass, HWND_MESSAGE);
  std::unique_ptr<TestWindow> theirs;
  {
    win32_standin::ScopedProcess other(2000);
    EXPECT_EQ(GetCurrentProcessId(), 2000u);
    theirs = std::make_unique<TestWindow>(kClass, nullptr, L"theirs");
    {
      win32_standin::ScopedProcess nested(3000);
      EXPECT_EQ(GetCurrentProcessId(), 3000u);
    }
    EXPECT_EQ(GetCurrentProcessId(), 2000u);
  }
  EXPECT_EQ(GetCurrentProcessId(), win32_standin::kDefaultProcessId);
  EXPECT_EQ(OwnerProcess(ours.hwnd()), win32_standin::kDefaultProcessId);
  EXPECT_EQ(OwnerProcess(theirs->hwnd()), 2000u) << "a window keeps the process it was created in";
  EXPECT_EQ(GetWindowThreadProcessId(theirs->hwnd(), nullptr), GetCurrentThreadId());
}

TEST_F(ProcessTest, WindowsBelongToTheThreadThatCreatedThem) {
  HWND foreign = nullptr;
  DWORD foreign_thread = 0;
  std::thread([&] {
    win32_standin::ScopedProcess other(2000);
    foreign = CreateWindowExW(0, kClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    foreign_thread = GetCurrentThreadId();
    EXPECT_EQ(GetWindowThreadProcessId(foreign, nullptr), foreign_thread);
  }).join();
  EXPECT_NE(foreign_thread, GetCurrentThreadId());
  EXPECT_EQ(GetCurrentProcessId(), win32_standin::kDefaultProcessId) << "the scope was the other thread's";
  EXPECT_FALSE(IsWindow(foreign)) << "a thread's windows end with it";
}

TEST_F(ProcessTest, InvalidWindowHasNoOwner) {
  DWORD pid = 77;
  EXPECT_EQ(GetWindowThreadProcessId(reinterpret_cast<HWND>(0x1234), &pid), 0u);
  EXPECT_EQ(pid, 77u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
}  // namespace standin_test
