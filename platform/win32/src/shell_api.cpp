// ShellExecuteA: opens a URL with the handler registered for its scheme. The
// handler stands for the started process, so it runs later, when the calling
// thread next pumps messages, never inside the call.
#include <shellapi.h>

#include <cctype>
#include <cstring>
#include <utility>

#include "call_counter.h"
#include "standin_state.h"

using namespace win32_standin::detail;

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

HINSTANCE ShellResult(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

namespace win32_standin {

void RegisterUrlScheme(const std::string& scheme, UrlHandler handler) {
  UrlHandler replaced;
  State& state = GetState();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    UrlHandler& slot = state.schemes[LowerAscii(scheme)];
    replaced = std::exchange(slot, std::move(handler));
  }
}

void UnregisterUrlScheme(const std::string& scheme) {
  UrlHandler removed;
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto it = state.schemes.find(LowerAscii(scheme));
  if (it == state.schemes.end()) return;
  removed = std::move(it->second);
  state.schemes.erase(it);
}

}  // namespace win32_standin

extern "C" HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                                          LPCSTR directory, INT show_command) {
  CountCall("ShellExecuteA");
  (void)hwnd;
  (void)parameters;
  (void)directory;
  (void)show_command;
  if (!file || !*file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return ShellResult(SE_ERR_FNF);
  }
  const std::string target = file;
  const std::size_t colon = target.find(':');
  // One letter before the colon is a drive, not a scheme; we open no files.
  if (colon == std::string::npos || colon < 2) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return ShellResult(SE_ERR_FNF);
  }
  const bool open_verb = !operation || LowerAscii(operation) == "open";
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto it = state.schemes.find(LowerAscii(target.substr(0, colon)));
  if (!open_verb || it == state.schemes.end() || !it->second) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return ShellResult(SE_ERR_NOASSOC);
  }
  std::shared_ptr<ThreadQueue> queue = CurrentQueueLocked(state);
  queue->tasks.push_back([handler = it->second, target]() { handler(target); });
  queue->wake.notify_all();
  return ShellResult(33);
}
