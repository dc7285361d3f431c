// Classes, window lifetime, lookup and per-window slots.
#include <thread>

#include "test_window.h"

namespace standin_test {
namespace {

// RecordingProc is a plain function, so tests reach it through these globals; a null g_seen turns
// recording off.
std::vector<UINT>* g_seen = nullptr;
LPVOID g_create_param = nullptr;
LRESULT g_create_result = 0;

// Logs every message and answers WM_CREATE with g_create_result, so a test chooses whether
// creation succeeds.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_seen) g_seen->push_back(message);
  if (message == WM_CREATE) {
    // lpCreateParams carries the last argument given to CreateWindowExW.
    g_create_param = reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams;
    return g_create_result;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class WindowTest : public StandinTest {};

TEST_F(WindowTest, ClassNamesAreUniqueRegardlessOfCase) {
  SetLastError(0);
  // kClass was already registered by StandinTest::SetUp, so this second registration fails.
  EXPECT_EQ(RegisterHandlerClass(kClass), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  // Differs from kClass only in case, and is refused the same way.
  EXPECT_EQ(RegisterHandlerClass(L"STANDINTESTWINDOW"), 0);
  const ATOM other = RegisterHandlerClass(L"OtherClass");
  // Registered class atoms start at 0xC000, and each new class gets its own.
  EXPECT_GE(other, 0xC000);
  EXPECT_NE(RegisterHandlerClass(L"ThirdClass"), other);
}

TEST_F(WindowTest, RejectsAClassStructureOfTheWrongSize) {
  WNDCLASSEXW window_class{};
  // One byte short of the real structure size.
  window_class.cbSize = sizeof(window_class) - 1;
  window_class.lpfnWndProc = HandlerProc;
  window_class.lpszClassName = L"Sized";
  EXPECT_EQ(RegisterClassExW(&window_class), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(WindowTest, CreatesByClassNameOrAtom) {
  const ATOM atom = RegisterHandlerClass(L"ByAtom");
  ASSERT_NE(atom, 0);
  TestWindow by_atom(MAKEINTATOM(atom), HWND_MESSAGE);
  // The lower-case name resolves to the same class as the atom.
  TestWindow by_name(L"byatom", HWND_MESSAGE);
  EXPECT_TRUE(IsWindow(by_atom.hwnd()));
  EXPECT_TRUE(IsWindow(by_name.hwnd()));
  // Both windows match the atom; the later-created by_name comes back first.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, MAKEINTATOM(atom), nullptr), by_name.hwnd());

  TestWindow unknown(L"NoSuchClass", HWND_MESSAGE);
  // An unknown class fails creation, so TestWindow keeps a null handle and sets no user data.
  EXPECT_EQ(unknown.hwnd(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, CreationSendsNcCreateThenCreateWithTheParameter) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = RecordingProc;
  window_class.lpszClassName = L"Recording";
  ASSERT_NE(RegisterClassExW(&window_class), 0);
  std::vector<UINT> seen;
  g_seen = &seen;
  int marker = 0;

  g_create_result = 0;
  // &marker goes in as the creation parameter and must reach WM_CREATE unchanged.
  HWND hwnd = CreateWindowExW(0, L"Recording", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, &marker);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  EXPECT_EQ(g_create_param, &marker);

  seen.clear();
  g_create_result = -1;  // WM_CREATE refusing makes creation fail and destroys the window
  EXPECT_EQ(CreateWindowExW(0, L"Recording", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr),
            nullptr);
  // A refused WM_CREATE is followed by both destroy messages before CreateWindowExW returns null.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  // Only the first window, created successfully above, remains.
  EXPECT_EQ(win32_standin::WindowCount(), 1u);
  g_seen = nullptr;
  // Not owned by a TestWindow, so it is destroyed by hand.
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, DestroyedHandleIsDeadForEveryCall) {
  std::vector<UINT> seen;
  bool alive_during_destroy = false;
  // Returns 5 for every message, so a result of 5 proves the procedure ran and 0 later proves it
  // did not.
  TestWindow window(kClass, HWND_MESSAGE, nullptr, [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> LRESULT {
    seen.push_back(message);
    // Captures whether the handle still counts as a window while WM_DESTROY is being handled.
    if (message == WM_DESTROY) alive_during_destroy = IsWindow(hwnd) != FALSE;
    return 5;
  });
  HWND hwnd = window.hwnd();
  ASSERT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 5);
  ASSERT_EQ(win32_standin::WindowCount(), 1u);

  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_TRUE(alive_during_destroy);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(win32_standin::WindowCount(), 0u);

  seen.clear();
  // After destruction SendMessageW returns 0 with ERROR_INVALID_WINDOW_HANDLE and never reaches
  // the procedure.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
}

TEST_F(WindowTest, OnlyTheOwningThreadMayDestroyAWindow) {
  TestWindow window(kClass, HWND_MESSAGE);
  BOOL destroyed = TRUE;
  DWORD error = 0;
  // A second thread, joined at once, tries to destroy a window the test thread created.
  std::thread([&] {
    destroyed = DestroyWindow(window.hwnd());
    error = GetLastError();
  }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(window.hwnd()));
}

TEST_F(WindowTest, MessageOnlyWindowsAreFoundOnlyUnderHwndMessage) {
  ASSERT_NE(RegisterHandlerClass(L"Peer.Main"), 0);
  TestWindow hidden(kClass, HWND_MESSAGE, L"Hidden");
  TestWindow main_window(L"Peer.Main", nullptr, L"Peer Title");

  struct Case {
    HWND parent;
    const wchar_t* class_name;
    const wchar_t* title;
    HWND expected;
    const char* why;
  };
  // Each row gives a parent, class and title to search with and the window expected, or null.
  const Case cases[] = {
      {nullptr, kClass, nullptr, nullptr, "message-only window is not top level"},
      {nullptr, kClass, L"Hidden", nullptr, "not even by its exact title"},
      {HWND_MESSAGE, kClass, nullptr, hidden.hwnd(), "found among message-only windows"},
      {HWND_MESSAGE, kClass, L"Hidden", hidden.hwnd(), "with its title"},
      {HWND_MESSAGE, kClass, L"Other", nullptr, "title must match"},
      {nullptr, L"Peer.Main", nullptr, main_window.hwnd(), "top level by class"},
      {nullptr, L"peer.main", L"Peer Title", main_window.hwnd(), "class is case-insensitive"},
      {nullptr, L"Peer.Main", L"Peer", nullptr, "title is exact, not a prefix"},
      {HWND_MESSAGE, L"Peer.Main", nullptr, nullptr, "top level is not message-only"},
      {nullptr, nullptr, L"Peer Title", main_window.hwnd(), "any class"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FindWindowExW(c.parent, nullptr, c.class_name, c.title), c.expected);
    // FindWindowW searches only top-level windows, so it is checked only on rows with a null
    // parent.
    if (c.parent == nullptr) {
      EXPECT_EQ(FindWindowW(c.class_name, c.title), c.expected);
    }
  }
}

TEST_F(WindowTest, FindWindowExEnumeratesWithChildAfter) {
  TestWindow first(kClass, HWND_MESSAGE);
  TestWindow second(kClass, HWND_MESSAGE);
  std::vector<HWND> found;
  // Each call passes the previous hit as the window to start after; the loop stops when the search
  // returns null.
  for (HWND at = nullptr; (at = FindWindowExW(HWND_MESSAGE, at, kClass, nullptr)) != nullptr;) found.push_back(at);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0], found[1]);
  // With the second window gone, a search from the start finds the first; the second TestWindow's
  // destructor later sees a dead handle and does nothing.
  DestroyWindow(second.hwnd());
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, nullptr), first.hwnd());
}

TEST_F(WindowTest, UserDataHoldsAPointer) {
  TestWindow window(kClass, HWND_MESSAGE);
  HWND hwnd = window.hwnd();
  // A value with high bits set, to show GWLP_USERDATA holds a full pointer-width value.
  const LONG_PTR wide = static_cast<LONG_PTR>(0x123456789ABCDEF0LL);
  const LONG_PTR handler = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  EXPECT_NE(handler, 0);
  // SetWindowLongPtrW returns the previous value, here TestWindow's handler pointer.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, wide), handler);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), wide);
  // The LONG form keeps 32 bits only, as on 64-bit Windows.
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_USERDATA), static_cast<LONG>(wide));
  // The previous value comes back cut to its low 32 bits, 0x9ABCDEF0, and the slot then holds 7.
  EXPECT_EQ(SetWindowLongW(hwnd, GWL_USERDATA, 7), static_cast<LONG>(wide));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 7);
  // Puts the handler pointer back; HandlerProc would otherwise read 7 as a Handler pointer on the
  // next message, including those sent when the window is destroyed.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, handler);

  SetLastError(0);
  // An index with no slot behind it returns 0 and sets ERROR_INVALID_INDEX.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 1000), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_WNDPROC), 0) << "a procedure pointer does not fit a LONG";
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&HandlerProc));
}

TEST_F(WindowTest, FailureSwitchesFailUntilClearedOrReset) {
  // While the switch is on, registration fails even for a fresh name; turning it off lets the same
  // name through.
  win32_standin::SetFailRegisterClass(true);
  EXPECT_EQ(RegisterHandlerClass(L"Refused"), 0);
  win32_standin::SetFailRegisterClass(false);
  EXPECT_NE(RegisterHandlerClass(L"Refused"), 0);

  win32_standin::SetFailCreateWindow(true);
  // A temporary TestWindow; a count of 0 shows a forced failure leaves no window behind.
  EXPECT_EQ(TestWindow(kClass, HWND_MESSAGE).hwnd(), nullptr);
  EXPECT_EQ(win32_standin::WindowCount(), 0u);
  win32_standin::SetFailRegisterClass(true);
  // Clears both switches set above but keeps kClass registered, so creation and registration work
  // again.
  win32_standin::ResetKeepingClasses();
  EXPECT_NE(TestWindow(kClass, HWND_MESSAGE).hwnd(), nullptr) << "classes kept, switch cleared";
  EXPECT_NE(RegisterHandlerClass(L"AfterReset"), 0);
}

TEST_F(WindowTest, UnregisterNeedsTheClassToBeUnused) {
  TestWindow window(kClass, HWND_MESSAGE);
  // Refused while a window of the class exists.
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(window.hwnd());
  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
  // A second unregister fails because the class is gone, and so does creating a window of it.
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(TestWindow(kClass, HWND_MESSAGE).hwnd(), nullptr);
}

TEST_F(WindowTest, ResetForgetsWindowsSilentlyAndClasses) {
  bool called = false;
  TestWindow window(kClass, HWND_MESSAGE, nullptr, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    called = true;
    return 0;
  });
  // Reset forgets the window without sending it any message, so the handler is never called.
  win32_standin::Reset();
  EXPECT_FALSE(called);
  EXPECT_FALSE(IsWindow(window.hwnd()));
  EXPECT_EQ(win32_standin::WindowCount(), 0u);
  // kClass can be registered again, so Reset dropped it along with the window.
  EXPECT_NE(RegisterHandlerClass(kClass), 0) << "class was dropped";
}

}  // namespace
}  // namespace standin_test
