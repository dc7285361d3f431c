// Simulated process identity and thread ownership of windows.
#include <thread>

#include "test_window.h"

namespace standin_test {
namespace {

class ProcessTest : public StandinTest {};

// Leaves pid at 0 when the lookup fails, because a failing GetWindowThreadProcessId does not write
// it, as InvalidWindowHasNoOwner shows.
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
    // ScopedProcess sets the current process id for its lifetime and restores the previous one on
    // exit, so scopes nest.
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
  // With a null pid pointer only the thread id comes back: the creating thread, which is this one.
  EXPECT_EQ(GetWindowThreadProcessId(theirs->hwnd(), nullptr), GetCurrentThreadId());
}

TEST_F(ProcessTest, WindowsBelongToTheThreadThatCreatedThem) {
  HWND foreign = nullptr;
  DWORD foreign_thread = 0;
  std::thread([&] {
    // This scope belongs to the worker thread and ends with it; the main thread's process id is
    // left as it was.
    win32_standin::ScopedProcess other(2000);
    foreign = CreateWindowExW(0, kClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    foreign_thread = GetCurrentThreadId();
    EXPECT_EQ(GetWindowThreadProcessId(foreign, nullptr), foreign_thread);
  }).join();
  EXPECT_NE(foreign_thread, GetCurrentThreadId());
  EXPECT_EQ(GetCurrentProcessId(), win32_standin::kDefaultProcessId) << "the scope was the other thread's";
  // The worker has exited after join, so its window no longer exists.
  EXPECT_FALSE(IsWindow(foreign)) << "a thread's windows end with it";
}

TEST_F(ProcessTest, InvalidWindowHasNoOwner) {
  DWORD pid = 77;
  // On failure the call returns 0, leaves the output untouched and sets
  // ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_EQ(GetWindowThreadProcessId(reinterpret_cast<HWND>(0x1234), &pid), 0u);
  EXPECT_EQ(pid, 77u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// The counts let tests pin how many window-system calls an operation makes:
// each entry point counts once, for the process the calling code acts for.
TEST_F(ProcessTest, WindowCallsAreCountedPerFunctionForTheCallingProcess) {
  std::unique_ptr<TestWindow> theirs;
  DWORD process_in_procedure = 0;
  {
    win32_standin::ScopedProcess other(2000);
    // The procedure returns the message number, so SendMessageW's result can be checked against
    // WM_USER.
    theirs = std::make_unique<TestWindow>(kClass, nullptr, L"theirs", [&](HWND hwnd, UINT message, WPARAM, LPARAM) {
      process_in_procedure = GetCurrentProcessId();
      IsWindow(hwnd);
      return static_cast<LRESULT>(message);
    });
  }
  // Counts are cleared after the window is created, so the calls made while creating it are left
  // out.
  win32_standin::ResetWindowCallCounts();
  EXPECT_EQ(FindWindowW(kClass, L"theirs"), theirs->hwnd());
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, kClass, L"theirs"), theirs->hwnd());
  EXPECT_EQ(SendMessageW(theirs->hwnd(), WM_USER, 0, 0), static_cast<LRESULT>(WM_USER));
  GetLastError();  // the kernel's calls are not window-system calls
  GetCurrentProcessId();

  EXPECT_EQ(process_in_procedure, 2000u) << "a sent message is handled by the window's process";
  EXPECT_EQ(GetCurrentProcessId(), win32_standin::kDefaultProcessId) << "and the sender's process is back";
  using win32_standin::CallCounts;
  EXPECT_EQ(win32_standin::WindowCallCounts(),
            (CallCounts{{"FindWindowW", 1}, {"FindWindowExW", 1}, {"SendMessageW", 1}}))
      << "FindWindowW is one call, not two";
  EXPECT_EQ(win32_standin::TotalWindowCalls(), 3u);
  // The window procedure's calls are its process's: HandlerProc reads the
  // user data, the handler asks IsWindow.
  EXPECT_EQ(win32_standin::WindowCallCounts(2000), (CallCounts{{"GetWindowLongPtrW", 1}, {"IsWindow", 1}}));

  // Resetting clears the counts of every process, not only the default one, as the check for 2000
  // shows.
  win32_standin::ResetWindowCallCounts();
  EXPECT_TRUE(win32_standin::WindowCallCounts().empty());
  EXPECT_EQ(win32_standin::TotalWindowCalls(2000), 0u);
}

}  // namespace
}  // namespace standin_test
