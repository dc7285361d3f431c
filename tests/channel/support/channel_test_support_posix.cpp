#include <win32_standin/control.h>

#include "channel_test_support.h"

namespace channel_test {
namespace {

constexpr DWORD kForeignProcessId = 7777;
constexpr wchar_t kForeignClass[] = L"ChannelTest.Foreign";

}  // namespace

void ResetWindowSystem() { win32_standin::ResetKeepingClasses(); }

HWND CreateForeignWindow() { return CreateWindowOfProcess(kForeignProcessId); }

HWND CreateWindowOfProcess(DWORD process_id) {
  win32_standin::ScopedProcess process(process_id);
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(WNDCLASSEXW);
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.lpszClassName = kForeignClass;
  // The result is not checked, so when the class is already registered from an earlier call,
  // creation still goes on with that class.
  RegisterClassExW(&window_class);
  return CreateWindowExW(0, kForeignClass, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

bool SetFailCreateWindow(bool fail) {
  win32_standin::SetFailCreateWindow(fail);
  return true;
}

bool SetFailRegisterClass(bool fail) {
  win32_standin::SetFailRegisterClass(fail);
  return true;
}

}  // namespace channel_test
