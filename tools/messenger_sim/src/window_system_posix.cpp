#include "messenger_sim/window_system.h"

#include <win32_standin/control.h>

#include "messenger_sim/peer_window.h"

namespace messenger_sim {
namespace {

constexpr DWORD kForeignProcessId = 7777;
constexpr wchar_t kForeignClass[] = L"Norvane.Kelvo.SimForeign";

}  // namespace

void ResetWindowSystem() { win32_standin::ResetKeepingClasses(); }

HWND CreateForeignWindow() { return CreateWindowOfProcess(kForeignProcessId); }

HWND CreateWindowOfProcess(DWORD process_id) {
  // The window is created while a ScopedProcess for process_id is in effect.
  win32_standin::ScopedProcess process(process_id);
  RegisterWindowClass(kForeignClass, &DefWindowProcW);
  return CreateOwnedWindow(kForeignClass, nullptr, nullptr, nullptr);
}

bool SetFailCreateWindow(bool fail) {
  win32_standin::SetFailCreateWindow(fail);
  // True reports that this window system supports the forced failure.
  return true;
}

bool SetFailRegisterClass(bool fail) {
  win32_standin::SetFailRegisterClass(fail);
  return true;
}

}  // namespace messenger_sim
