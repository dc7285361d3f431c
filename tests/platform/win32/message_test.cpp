// Sent and posted messages, the loop and timers.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "test_window.h"

namespace standin_test {
namespace {

// Uses the StandinTest fixture from test_window.h unchanged.
class MessageTest : public StandinTest {};

// The literal outlives the block, as the sender's buffer must.
COPYDATASTRUCT Block(const char* text) {
  // cbData excludes the terminator, so receivers have to build strings from the byte count, as
  // Text does.
  COPYDATASTRUCT data{};
  data.cbData = static_cast<DWORD>(std::strlen(text));
  data.lpData = const_cast<char*>(text);
  return data;
}

std::string Text(LPARAM lparam) {
  // The lparam of WM_COPYDATA points at the sender's COPYDATASTRUCT, which is valid only while the
  // sending call is in progress.
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  return std::string(static_cast<const char*>(data->lpData), data->cbData);
}

TEST_F(MessageTest, AnswerSentBackArrivesBeforeTheRequestReturns) {
  std::vector<std::string> events;
  // The requester is message-only and records any WM_COPYDATA it gets as an answer.
  TestWindow requester(kClass, HWND_MESSAGE, nullptr, [&](HWND, UINT message, WPARAM, LPARAM lparam) -> LRESULT {
    if (message != WM_COPYDATA) return 0;
    events.push_back("answer:" + Text(lparam));
    return TRUE;
  });
  TestWindow peer(kClass, nullptr, L"peer", [&](HWND self, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message != WM_COPYDATA) return 0;
    events.push_back("request:" + Text(lparam));
    COPYDATASTRUCT reply = Block("pong");
    // The peer replies by sending to the window passed in wparam while still inside its own
    // handling, so the answer is delivered before the outer SendMessageW returns.
    SendMessageW(reinterpret_cast<HWND>(wparam), WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                 reinterpret_cast<LPARAM>(&reply));
    events.push_back("peer done");
    return 42;
  });
  COPYDATASTRUCT request = Block("ping");
  const LRESULT result = SendMessageW(peer.hwnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(requester.hwnd()),
                                     reinterpret_cast<LPARAM>(&request));
  events.push_back("returned");
  EXPECT_EQ(result, 42);
  // Trace of the nesting: the peer logs the request, its nested send delivers the answer, the peer
  // finishes, and only then does the first send return 42.
  EXPECT_EQ(events, (std::vector<std::string>{"request:ping", "answer:pong", "peer done", "returned"}));
}

TEST_F(MessageTest, PostedMessagesWaitForTheLoopInOrder) {
  std::vector<WPARAM> delivered;
  TestWindow window(kClass, HWND_MESSAGE, nullptr, [&](HWND, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
    if (message == WM_APP) delivered.push_back(wparam);
    return 0;
  });
  ASSERT_TRUE(PostMessageW(window.hwnd(), WM_APP, 1, 0));
  ASSERT_TRUE(PostMessageW(window.hwnd(), WM_APP, 2, 0));
  // Posting only queues; nothing reaches the procedure until the loop dispatches.
  EXPECT_TRUE(delivered.empty());

  MSG msg;
  // PM_NOREMOVE shows the first queued message, wparam 1, and leaves it for GetMessageW.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, window.hwnd());
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(delivered, (std::vector<WPARAM>{1, 2}));
  // Both messages were consumed, so the queue is empty.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, CopyDataCannotBePosted) {
  TestWindow window(kClass, HWND_MESSAGE);
  COPYDATASTRUCT data = Block("x");
  // WM_COPYDATA carries a pointer into the sender's memory, so it may only be sent; posting fails
  // with ERROR_MESSAGE_SYNC_ONLY.
  EXPECT_FALSE(PostMessageW(window.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
}

TEST_F(MessageTest, QuitEndsTheLoopAfterPostedMessages) {
  TestWindow window(kClass, HWND_MESSAGE);
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  PostQuitMessage(3);
  // The count of 1 is the WM_APP message posted before the quit.
  EXPECT_EQ(win32_standin::PumpMessages(), 1u) << "the control pump leaves WM_QUIT";
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageTest, MessagesForADestroyedWindowAreDropped) {
  TestWindow window(kClass, HWND_MESSAGE);
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  // Destroying the window discards its queued message, so the peek finds nothing.
  DestroyWindow(window.hwnd());
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, PostFromAnotherThreadWakesGetMessage) {
  TestWindow window(kClass, HWND_MESSAGE);
  std::thread poster([hwnd = window.hwnd()] { PostMessageW(hwnd, WM_APP + 1, 9, 0); });
  MSG msg;
  // GetMessageW blocks until the other thread's post arrives; join comes afterwards so that the
  // wait itself is what is tested.
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  poster.join();
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 1));
  EXPECT_EQ(msg.wParam, 9u);

  const DWORD main_thread = GetCurrentThreadId();
  // A thread message has no target window, which the null msg.hwnd below confirms.
  std::thread([main_thread] { PostThreadMessageW(main_thread, WM_APP + 2, 0, 0); }).join();
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 2));
  // An id that names no thread makes PostThreadMessageW fail.
  EXPECT_FALSE(PostThreadMessageW(0xFFFFFFF0u, WM_APP, 0, 0));
}

TEST_F(MessageTest, WindowTimerReachesTheProcedureThroughTheLoop) {
  int ticks = 0;
  TestWindow window(kClass, HWND_MESSAGE, nullptr, [&](HWND hwnd, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
    // The procedure kills timer 7 on its second tick, which ends the loop below.
    if (message == WM_TIMER && wparam == 7 && ++ticks == 2) KillTimer(hwnd, 7);
    return 0;
  });
  ASSERT_EQ(SetTimer(window.hwnd(), 7, 10, nullptr), 7u);
  MSG msg;
  while (ticks < 2 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(KillTimer(window.hwnd(), 7)) << "already killed";
  // Pumping 30 ms more, three timer periods, shows that no tick arrives after the kill.
  win32_standin::PumpMessagesFor(std::chrono::milliseconds(30));
  EXPECT_EQ(ticks, 2);
}

// A TIMERPROC gets no context argument, so the test hands it the vector through this global, which
// is set and cleared around the one test that uses it.
std::vector<UINT_PTR>* g_timer_calls = nullptr;
VOID CALLBACK RecordTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
  if (g_timer_calls && hwnd == nullptr && message == WM_TIMER) g_timer_calls->push_back(id);
}

TEST_F(MessageTest, ThreadTimerCallsItsProcedureOnDispatch) {
  std::vector<UINT_PTR> calls;
  g_timer_calls = &calls;
  // With no window the id argument is ignored and a new id is returned, which the checks below
  // match against wParam.
  const UINT_PTR id = SetTimer(nullptr, 0, 10, RecordTimer);
  ASSERT_NE(id, 0u);
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, id);
  EXPECT_TRUE(calls.empty()) << "retrieving does not call";
  DispatchMessageW(&msg);
  EXPECT_EQ(calls, (std::vector<UINT_PTR>{id}));
  EXPECT_TRUE(KillTimer(nullptr, id));
  DispatchMessageW(&msg);  // a killed timer's procedure is not called
  EXPECT_EQ(calls.size(), 1u);
  g_timer_calls = nullptr;
}

TEST_F(MessageTest, PumpUntilStopsWhenDoneOrAtTheLimit) {
  std::atomic<bool> flag{false};
  TestWindow window(kClass, HWND_MESSAGE, nullptr, [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_TIMER) flag = true;
    return 0;
  });
  SetTimer(window.hwnd(), 1, 10, nullptr);
  EXPECT_TRUE(win32_standin::PumpUntil([&] { return flag.load(); }, std::chrono::seconds(5)));
  // A condition that never holds returns false once the 1 ms limit passes.
  EXPECT_FALSE(win32_standin::PumpUntil([] { return false; }, std::chrono::milliseconds(1)));
}

}  // namespace
}  // namespace standin_test
