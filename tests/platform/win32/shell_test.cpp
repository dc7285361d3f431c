// ShellExecuteA: scheme handlers run later, when the caller pumps messages.
#include <shellapi.h>

#include "test_window.h"

namespace standin_test {
namespace {

// Each test starts with the kelvo scheme registered and an empty launched_, which collects every
// URL its handler receives, in order.
class ShellTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    win32_standin::RegisterUrlScheme("kelvo", [this](const std::string& url) { launched_.push_back(url); });
  }

  // ShellExecuteA returns an HINSTANCE; casting it to INT_PTR lets tests compare it with 33 or the
  // SE_ERR_ codes, 33 being above 32, the range ShellExecute uses for success.
  static INT_PTR Open(const char* url, const char* verb = "open") {
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, verb, url, nullptr, nullptr, SW_SHOW));
  }

  std::vector<std::string> launched_;
};

TEST_F(ShellTest, ResultCodesFollowTheScheme) {
  struct Case {
    const char* url;
    const char* verb;
    INT_PTR code;
    const char* why;
  };
  const Case cases[] = {
      {"kelvo://thirdapp?action=selectcontact", "open", 33, "registered scheme"},
      {"KELVO://x", "open", 33, "schemes compare case-insensitively"},
      {"kelvo://x", nullptr, 33, "no verb means the default one"},
      {"other://x", "open", SE_ERR_NOASSOC, "no handler for the scheme"},
      {"kelvo://x", "print", SE_ERR_NOASSOC, "only open is handled"},
      {"C:\\messenger.exe", "open", SE_ERR_FNF, "a drive letter is not a scheme"},
      {"", "open", SE_ERR_FNF, "nothing to open"},
  };
  // SCOPED_TRACE tags any failure with the row's reason, since every row runs through the same
  // assertion.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Open(c.url, c.verb), c.code);
  }
}

TEST_F(ShellTest, HandlerRunsOnlyWhenTheCallerPumps) {
  // Open reports success before the handler runs: nothing is launched until the queue is pumped.
  ASSERT_EQ(Open("kelvo://thirdapp?action=selectcontact"), 33);
  EXPECT_TRUE(launched_.empty());
  // The first pump runs the one queued launch and reports a count of 1; the second finds nothing,
  // so a launch is delivered exactly once.
  EXPECT_EQ(win32_standin::PumpMessages(), 1u);
  EXPECT_EQ(launched_, (std::vector<std::string>{"kelvo://thirdapp?action=selectcontact"}));
  EXPECT_EQ(win32_standin::PumpMessages(), 0u);
  EXPECT_EQ(launched_.size(), 1u);
}

TEST_F(ShellTest, HandlerRunsInsideGetMessageAndPeekMessage) {
  // A second scheme, registered beside kelvo, whose handler posts WM_QUIT with exit code 4;
  // GetMessageW must run it while waiting, then return FALSE with 4 in wParam.
  win32_standin::RegisterUrlScheme("quit", [](const std::string&) { PostQuitMessage(4); });
  ASSERT_EQ(Open("quit:now"), 33);
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE) << "the handler posted WM_QUIT while GetMessageW waited";
  EXPECT_EQ(msg.wParam, 4u);

  ASSERT_EQ(Open("kelvo://peek"), 33);
  // PeekMessageW finds no message, yet the kelvo handler has already run, so the launch is handled
  // inside the peek rather than left in the queue.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(launched_, (std::vector<std::string>{"kelvo://peek"}));
}

TEST_F(ShellTest, UnregisteredSchemeNoLongerOpens) {
  win32_standin::UnregisterUrlScheme("kelvo");
  EXPECT_EQ(Open("kelvo://x"), SE_ERR_NOASSOC);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  // Registered again only to show that Reset then drops it as well.
  win32_standin::RegisterUrlScheme("kelvo", [this](const std::string& url) { launched_.push_back("again"); });
  win32_standin::Reset();
  EXPECT_EQ(Open("kelvo://x"), SE_ERR_NOASSOC) << "Reset drops schemes";
}

// The pattern a messenger stand-in follows: once launched, it creates its
// window and announces itself to the caller's message-only window.
TEST_F(ShellTest, LaunchedPeerCanAnnounceItselfToTheCaller) {
  std::string announced;
  // The caller's window is message-only; it copies exactly cbData bytes of any WM_COPYDATA into
  // announced and returns TRUE.
  TestWindow own(kClass, HWND_MESSAGE, nullptr, [&](HWND, UINT message, WPARAM, LPARAM lparam) -> LRESULT {
    if (message != WM_COPYDATA) return 0;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    announced.assign(static_cast<const char*>(data->lpData), data->cbData);
    return TRUE;
  });
  std::unique_ptr<TestWindow> peer;
  // Replaces the fixture's kelvo handler with one that plays the launched peer.
  win32_standin::RegisterUrlScheme("kelvo", [&](const std::string&) {
    // Windows created inside this scope belong to process 2000, which the final check reads back
    // through GetWindowThreadProcessId.
    win32_standin::ScopedProcess process(2000);
    peer = std::make_unique<TestWindow>(kClass, nullptr, L"peer");
    // The peer window is top level, so searching under HWND_MESSAGE can only find the caller's
    // window.
    HWND target = FindWindowExW(HWND_MESSAGE, nullptr, kClass, nullptr);
    std::string text = "hello";
    // cbData is the text's 5 bytes without a terminator, matching how the receiver copies by
    // length.
    COPYDATASTRUCT data{0, static_cast<DWORD>(text.size()), text.data()};
    SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(peer->hwnd()), reinterpret_cast<LPARAM>(&data));
  });
  ASSERT_EQ(Open("kelvo://thirdapp?action=selectcontact"), 33);
  // Before pumping, the handler has not run, so no peer window exists yet.
  EXPECT_EQ(FindWindowW(kClass, L"peer"), nullptr);
  win32_standin::PumpMessages();
  EXPECT_EQ(announced, "hello");
  DWORD pid = 0;
  GetWindowThreadProcessId(FindWindowW(kClass, L"peer"), &pid);
  EXPECT_EQ(pid, 2000u);
}

}  // namespace
}  // namespace standin_test
