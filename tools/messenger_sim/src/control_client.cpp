#include "messenger_sim/control_client.h"

#include "messenger_sim/simulator.h"

namespace messenger_sim {
namespace {

constexpr wchar_t kControlWindowClass[] = L"Norvane.Kelvo.SimControl";

}  // namespace

ControlClient::ControlClient() {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(WNDCLASSEXW);
  window_class.lpfnWndProc = &ControlClient::WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kControlWindowClass;
  RegisterClassExW(&window_class);  // fails harmlessly when registered already
  window_ = CreateWindowExW(0, kControlWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ != nullptr) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ControlClient::~ControlClient() {
  if (window_ == nullptr) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

HWND ControlClient::FindSimulator() { return FindWindowW(L"Norvane.Kelvo.IPC-Kelvo", nullptr); }

bool ControlClient::Send(const std::string& line, std::string* reply) {
  HWND simulator = FindSimulator();
  if (simulator == nullptr || window_ == nullptr) {
    if (reply != nullptr) *reply = "no simulator";
    return false;
  }
  replied_ = false;
  reply_.clear();
  COPYDATASTRUCT data = {};
  data.dwData = kControlTag;
  data.cbData = static_cast<DWORD>(line.size());
  data.lpData = const_cast<char*>(line.data());
  // The reply comes back inside this call, before the simulator returns.
  SendMessageW(simulator, WM_COPYDATA, reinterpret_cast<WPARAM>(window_), reinterpret_cast<LPARAM>(&data));
  if (!replied_) {
    if (reply != nullptr) *reply = "no reply";
    return false;
  }
  const bool applied = !reply_.empty() && reply_[0] == '1';
  if (reply != nullptr) *reply = reply_.empty() ? std::string() : reply_.substr(1);
  return applied;
}

LRESULT CALLBACK ControlClient::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* client = reinterpret_cast<ControlClient*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (client != nullptr && message == WM_COPYDATA && lparam != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data->dwData != kControlReplyTag) return FALSE;
    client->reply_.assign(static_cast<const char*>(data->lpData), data->lpData != nullptr ? data->cbData : 0);
    client->replied_ = true;
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace messenger_sim
