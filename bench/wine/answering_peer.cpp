/*
 * Holds both sides of the answering peer. RunAnsweringPeer builds the typical answer once, splits
 * it around a marker respid into a head and a tail, publishes them through g_answers, and runs a
 * window of the messenger's IPC class whose procedure splices each request's reqid between the two
 * and replies from inside WM_COPYDATA. AnsweringPeerProcess, on the benchmark's side, starts this
 * executable with --answering-peer, polls for that window, and on Stop closes it, waiting before
 * it terminates.
 */
#include "answering_peer.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "../common/typical_message.h"
#include "child_process.h"
#include "kelvo_sdk/channel/commands.h"
#include "messenger_sim/copydata.h"

namespace kelvo_bench {
namespace {

constexpr wchar_t kPeerTitle[] = L"kvbench answering peer";
constexpr char kReqIdKey[] = "\"reqid\":";
// Ends itself should the benchmark die first.
constexpr UINT kLifetimeMs = 900 * 1000;

// The window procedure takes no context argument here, so it reaches this data through g_answers.
struct Answers {
  std::string head;  // the answer envelope up to its respid
  std::string tail;  // and after it
  std::string echo;  // the raw reply: as many bytes as the answer
  std::string answer;  // the answer being sent, its room kept between requests
};

// The decimal request id after "reqid": in the request, read in place.
bool FindRequestId(const char* bytes, std::size_t size, long long* reqid) {
  // The string literal's closing NUL is not counted.
  const std::size_t key_size = sizeof(kReqIdKey) - 1;
  // A key must be followed by at least one byte to be read.
  for (std::size_t at = 0; at + key_size < size; ++at) {
    if (std::memcmp(bytes + at, kReqIdKey, key_size) != 0) continue;
    long long value = 0;
    std::size_t digit = at + key_size;
    // The first key found decides: if no digit follows it, the search ends in failure rather than
    // going on. Example: "\"reqid\":42," gives 42.
    if (digit >= size || bytes[digit] < '0' || bytes[digit] > '9') return false;
    for (; digit < size && bytes[digit] >= '0' && bytes[digit] <= '9'; ++digit) value = value * 10 + (bytes[digit] - '0');
    *reqid = value;
    return true;
  }
  return false;
}

// Points at RunAnsweringPeer's local Answers, which lives as long as its message loop does.
Answers* g_answers = nullptr;

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA && lparam != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    // WM_COPYDATA carries the sender's window in wparam; the reply goes back to it.
    const HWND sender = reinterpret_cast<HWND>(wparam);
    // The echo tag is checked before any search, so a raw ping costs only the send.
    if (data->dwData == kEchoTag) {
      messenger_sim::SendCopyData(sender, hwnd, g_answers->echo, kEchoTag);
      return TRUE;
    }
    // As little work as possible besides the send: what is measured against
    // this peer is the library's own cost.
    long long reqid = 0;
    if (data->lpData == nullptr || !FindRequestId(static_cast<const char*>(data->lpData), data->cbData, &reqid)) {
      // No reqid means no answer is sent.
      return FALSE;
    }
    // 24 bytes hold any long long, which takes at most 20 characters.
    char digits[24];
    char* digits_end = std::to_chars(digits, digits + sizeof digits, reqid).ptr;
    std::string& answer = g_answers->answer;
    // assign and append reuse the capacity reserved at start, so a request normally costs no
    // allocation.
    answer.assign(g_answers->head).append(digits, static_cast<std::size_t>(digits_end - digits)).append(g_answers->tail);
    messenger_sim::SendCopyData(sender, hwnd, answer);
    return TRUE;
  }
  // WM_CLOSE comes from Stop and WM_TIMER from the lifetime timer; either ends the message loop.
  if (message == WM_CLOSE || message == WM_TIMER) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

std::wstring ThisExecutable() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

}  // namespace

int RunAnsweringPeer() {
  // A respid no real one equals, to split the prepared answer around.
  const std::string marker = "987654321987";
  // The marker is parsed to the same number, so its digits appear verbatim in the envelope text
  // and find locates them.
  const std::string answer = TypicalAnswerEnvelope(std::strtoll(marker.c_str(), nullptr, 10));
  const std::size_t at = answer.find(marker);
  if (at == std::string::npos) return 1;
  Answers answers{answer.substr(0, at), answer.substr(at + marker.size()),
                  std::string(TypicalAnswerEnvelope(123456).size(), 'a'), std::string()};
  // The marker is 12 digits, so head plus tail is size-12, and a reqid of up to 20 characters fits
  // in size+8.
  answers.answer.reserve(answer.size() + 8);
  g_answers = &answers;

  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(WNDCLASSEXW);
  window_class.lpfnWndProc = &PeerProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kvapi::kPeerIpcWindowClass;
  if (RegisterClassExW(&window_class) == 0) return 1;
  HWND window = CreateWindowExW(0, kvapi::kPeerIpcWindowClass, kPeerTitle, 0, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return 1;
  // Timer 1 fires once kLifetimeMs has passed, which quits the peer even if no WM_CLOSE arrives.
  SetTimer(window, 1, kLifetimeMs, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(window);
  return 0;
}

AnsweringPeerProcess::~AnsweringPeerProcess() { Stop(); }

bool AnsweringPeerProcess::Start(std::string* why) {
  // Any existing window of this class is refused, because the library would find it instead of the
  // peer.
  if (FindWindowW(kvapi::kPeerIpcWindowClass, nullptr) != nullptr) {
    *why = "another window of the messenger's IPC class exists";
    return false;
  }
  if (!StartChildProcess(ThisExecutable(), L"--answering-peer", "the answering peer", &process_, why)) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Looking by both class and title finds this peer's window. The poll runs every 20 ms for up to
  // 30 s.
  while ((window_ = FindWindowW(kvapi::kPeerIpcWindowClass, kPeerTitle)) == nullptr) {
    if (std::chrono::steady_clock::now() > end) {
      *why = "the answering peer made no window";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void AnsweringPeerProcess::Stop() {
  // Returns early when no process was started, so Stop can run again from the destructor.
  if (process_.hProcess == nullptr) return;
  if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
  // Waits 10 s for the peer to quit, then terminates it.
  if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
  process_ = {};
  window_ = nullptr;
}

}  // namespace kelvo_bench
