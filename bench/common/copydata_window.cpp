/*
 * Makes a hidden message-only window that counts the WM_COPYDATA messages it receives, records the
 * size of the last one, hands its bytes to an optional handler and, when a reply is set, sends
 * that reply back at once. The constructor stores `this` in the window's user data, which the
 * static WindowProc reads to find the object. The destructor clears that link before destroying
 * the window, so any later message falls through to DefWindowProcW.
 */
#include "copydata_window.h"

namespace kelvo_bench {
namespace {

constexpr wchar_t kClassName[] = L"KelvoBench.CopyData";

}  // namespace

CopyDataWindow::CopyDataWindow() {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(WNDCLASSEXW);
  window_class.lpfnWndProc = &CopyDataWindow::WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);  // fails harmlessly once registered
  // The HWND_MESSAGE parent makes the window message-only, so it has no size, title or style.
  window_ = CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
  // The object link is set only after creation succeeds. Messages sent during CreateWindowExW find
  // no object and go to DefWindowProcW.
  if (window_ != nullptr) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CopyDataWindow::~CopyDataWindow() {
  if (window_ == nullptr) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CopyDataWindow::SendTo(HWND target, const std::string& bytes, ULONG_PTR tag) const {
  COPYDATASTRUCT data = {};
  data.dwData = tag;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = const_cast<char*>(bytes.data());
  // SendMessageW blocks until the target's procedure returns, so the stack COPYDATASTRUCT and the
  // borrowed bytes stay valid. wParam names this window so the receiver can answer it.
  return SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(window_), reinterpret_cast<LPARAM>(&data));
}

LRESULT CALLBACK CopyDataWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<CopyDataWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr && message == WM_COPYDATA && lparam != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    ++self->received_;
    self->last_size_ = data->cbData;
    if (self->handler_) self->handler_(static_cast<const char*>(data->lpData), data->cbData);
    // The reply is sent from inside the procedure, nested within the sender's still-pending
    // SendMessageW.
    if (!self->reply_.empty()) self->SendTo(reinterpret_cast<HWND>(wparam), self->reply_);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace kelvo_bench
