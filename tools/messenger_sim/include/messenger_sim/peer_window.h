#pragma once

// Making the windows a peer owns: the class registered once per process
// (registering again fails harmlessly), the owning object kept in
// GWLP_USERDATA for the window procedure to find.

#include <windows.h>

namespace messenger_sim {

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// A window of class `class_name` (HWND_MESSAGE as `parent`: message-only;
// null: top-level) whose GWLP_USERDATA holds `owner`; null when it cannot
// be created.
HWND CreateOwnedWindow(const wchar_t* class_name, const wchar_t* title, HWND parent, void* owner);

// Clears GWLP_USERDATA first, so that no message reaches a dying owner, then
// destroys the window; `*window` becomes null.
void DestroyOwnedWindow(HWND* window);

// The owner CreateOwnedWindow stored, or null.
template <typename Owner>
Owner* OwnerOf(HWND window) {
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace messenger_sim
