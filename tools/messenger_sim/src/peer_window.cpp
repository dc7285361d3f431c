/*
 * Registers window classes, and creates and destroys windows whose user-data slot points at an
 * owner object, so a window procedure can reach its owner.
 */
#include "messenger_sim/peer_window.h"

namespace messenger_sim {

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(WNDCLASSEXW);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

HWND CreateOwnedWindow(const wchar_t* class_name, const wchar_t* title, HWND parent, void* owner) {
  HWND window =
      CreateWindowExW(0, class_name, title, 0, 0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The owner is stored only after creation returns, so messages handled during CreateWindowExW
  // find the slot still zero.
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

void DestroyOwnedWindow(HWND* window) {
  if (*window == nullptr) return;
  // Cleared before DestroyWindow, so messages sent while the window is destroyed no longer reach
  // the owner.
  SetWindowLongPtrW(*window, GWLP_USERDATA, 0);
  DestroyWindow(*window);
  *window = nullptr;
}

}  // namespace messenger_sim
