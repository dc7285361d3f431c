/*
 * Creates message-only windows whose WM_TIMER messages go to the registry, and registers their
 * window class when it is first needed.
 */
#include "timer_window.h"

#include "timer_registry.h"

namespace nrtimer {
namespace {

const wchar_t kTimerWindowClass[] = L"NRTimerServiceWindow";

LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER) {
    // wparam carries the id that was given to SetTimer; every other message gets default handling.
    TimerRegistry::Instance().OnWindowTimer(hwnd, static_cast<UINT_PTR>(wparam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND TryCreate() {
  return CreateWindowExW(0, kTimerWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

HWND CreateTimerWindow() {
  // Creation is tried first. If it fails, the class is registered and creation is tried once more,
  // so a second failure returns null whatever RegisterClassExW reported.
  if (HWND hwnd = TryCreate()) return hwnd;
  // The class is registered on first need, and again if it has gone.
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = TimerWindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kTimerWindowClass;
  RegisterClassExW(&window_class);
  return TryCreate();
}

}  // namespace nrtimer
