/*
 * Wraps WM_COPYDATA. SendCopyData packs bytes and a tag into a COPYDATASTRUCT and sends it
 * synchronously. CopyDataWindow is a message-only window that passes each received block to its
 * handler and can answer the sender with a preset reply. Because SendMessageW blocks, a reply sent
 * from inside the window procedure reaches the sender before the sender's call returns.
 */
#include "messenger_sim/copydata.h"

#include "messenger_sim/peer_window.h"

namespace messenger_sim {
namespace {

constexpr wchar_t kClassName[] = L"Norvane.Kelvo.SimCopyData";

}  // namespace

LRESULT SendCopyData(HWND target, HWND sender, const std::string& bytes, ULONG_PTR tag) {
  // An empty string is sent as a null pointer with size 0.
  return SendCopyData(target, sender, bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(bytes.size()), tag);
}

LRESULT SendCopyData(HWND target, HWND sender, const char* bytes, DWORD size, ULONG_PTR tag) {
  COPYDATASTRUCT data = {};
  data.dwData = tag;
  data.cbData = size;
  data.lpData = const_cast<char*>(bytes);
  return SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
}

CopyDataWindow::CopyDataWindow() {
  RegisterWindowClass(kClassName, &CopyDataWindow::WindowProc);
  // HWND_MESSAGE makes the window message-only, so it never shows and cannot be found by
  // enumerating top-level windows.
  window_ = CreateOwnedWindow(kClassName, nullptr, HWND_MESSAGE, this);
}

CopyDataWindow::~CopyDataWindow() { DestroyOwnedWindow(&window_); }

LRESULT CopyDataWindow::SendTo(HWND target, const std::string& bytes, ULONG_PTR tag) const {
  return SendCopyData(target, window_, bytes, tag);
}

LRESULT CALLBACK CopyDataWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = OwnerOf<CopyDataWindow>(hwnd);
  if (self != nullptr && message == WM_COPYDATA && lparam != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    const char* bytes = static_cast<const char*>(data->lpData);
    // A null data pointer counts as size 0, whatever cbData says.
    const std::size_t size = bytes != nullptr ? data->cbData : 0;
    ++self->received_;
    self->last_size_ = size;
    LRESULT result = TRUE;
    try {
      if (self->handler_) result = self->handler_(reinterpret_cast<HWND>(wparam), data->dwData, bytes, size);
    } catch (...) {
      return FALSE;  // nothing crosses the window procedure
    }
    // The preset reply goes back to the sender named in wparam after the handler has run, still
    // inside the sender's SendMessageW, and with SendTo's default tag.
    if (!self->reply_.empty()) self->SendTo(reinterpret_cast<HWND>(wparam), self->reply_);
    return result;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace messenger_sim
