/*
 * Gives tests windows whose behaviour is a std::function. RegisterHandlerClass registers a class
 * whose procedure is HandlerProc, TestWindow creates a window of such a class and stores a pointer
 * to its heap-held Handler in GWLP_USERDATA, and HandlerProc reads that pointer back on each
 * message. StandinTest resets the window system before and after each test and registers kClass,
 * so any test can make windows of that class.
 */
#pragma once

// A window whose procedure is a std::function, over a freshly reset window
// system, so that each test states the behaviour it needs inline.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32_standin/control.h"

namespace standin_test {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline LRESULT CALLBACK HandlerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that arrive before the user data is set, such as those sent during creation, or that
  // meet an empty handler, fall to DefWindowProcW.
  if (handler && *handler) return (*handler)(hwnd, message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

inline ATOM RegisterHandlerClass(const wchar_t* name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = HandlerProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = name;
  return RegisterClassExW(&window_class);
}

// Owns its handler; the window points at it through its user data.
class TestWindow {
 public:
  TestWindow(const wchar_t* class_name, HWND parent, const wchar_t* title = nullptr, Handler handler = nullptr)
      : handler_(std::make_unique<Handler>(std::move(handler))) {
    hwnd_ = CreateWindowExW(0, class_name, title, 0, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler_.get()));
  }
  ~TestWindow() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  void set_handler(Handler handler) { *handler_ = std::move(handler); }

 private:
  // Held by unique_ptr so the address stored in the window stays fixed; set_handler replaces the
  // function inside it, not the object.
  std::unique_ptr<Handler> handler_;
  HWND hwnd_ = nullptr;
};

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32_standin::Reset();
    ASSERT_NE(RegisterHandlerClass(kClass), 0);
  }
  void TearDown() override { win32_standin::Reset(); }

  static constexpr const wchar_t* kClass = L"StandinTestWindow";
};

}  // namespace standin_test
