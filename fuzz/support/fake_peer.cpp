/*
 * Poses as the messenger's IPC window for the fuzz targets. The constructor registers a peer class
 * and a foreign class, then creates one top-level window of each under two fixed process ids.
 * WM_COPYDATA sent to the peer window reaches the newest FakePeer through g_peer. OnRequest counts
 * every request and keeps the reqid and command of well-formed ones in a bounded recent list. The
 * destructor destroys both windows and clears g_peer.
 */
#include "support/fake_peer.h"

#include <win32_standin/control.h>

#include <rapidjson/document.h>

namespace fuzz {
namespace {

constexpr wchar_t kPeerClass[] = L"Norvane.Kelvo.IPC-Kelvo";
constexpr wchar_t kForeignClass[] = L"Fuzz.Foreign";
constexpr DWORD kPeerProcess = 4242;
constexpr DWORD kForeignProcess = 777;

// Set by the constructor and cleared by the destructor; WindowProc delivers to it only while it is
// set.
FakePeer* g_peer = nullptr;

void RegisterClassOnce(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

HWND CreateTopLevel(const wchar_t* class_name, DWORD process) {
  // The window is created while the scope for the given process id is alive.
  win32_standin::ScopedProcess scope(process);
  return CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

FakePeer::FakePeer() {
  g_peer = this;
  RegisterClassOnce(kPeerClass, &FakePeer::WindowProc);
  RegisterClassOnce(kForeignClass, &DefWindowProcW);
  ipc_window_ = CreateTopLevel(kPeerClass, kPeerProcess);
  foreign_window_ = CreateTopLevel(kForeignClass, kForeignProcess);
}

FakePeer::~FakePeer() {
  DestroyWindow(ipc_window_);
  DestroyWindow(foreign_window_);
  g_peer = nullptr;
}

LRESULT CALLBACK FakePeer::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA && g_peer != nullptr) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    // The payload is cbData bytes and need not be NUL-terminated, so it is copied by length.
    g_peer->OnRequest(std::string(static_cast<const char*>(data->lpData), data->cbData));
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void FakePeer::OnRequest(const std::string& envelope) {
  // Every request is counted, including ones that are not objects or lack an integer reqid; only
  // those with a reqid are recorded.
  ++requests_;
  rapidjson::Document document;
  document.Parse(envelope.c_str());
  if (!document.IsObject()) return;
  auto id = document.FindMember("reqid");
  auto command = document.FindMember("command");
  if (id == document.MemberEnd() || !id->value.IsInt64()) return;
  Received received{id->value.GetInt64(), std::string()};
  if (command != document.MemberEnd() && command->value.IsString()) received.command = command->value.GetString();
  recent_.push_back(std::move(received));
  // Keeps at most kRecent entries by dropping the oldest.
  if (recent_.size() > kRecent) recent_.pop_front();
}

}  // namespace fuzz
