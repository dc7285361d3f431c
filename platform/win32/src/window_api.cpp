// Window classes, windows, their per-window slots and lookup.
#include <cstring>

#include "call_counter.h"
#include "standin_state.h"

using namespace win32_standin::detail;

namespace {

// Resolves a class given by name or by atom (caller holds the lock).
WindowClass* FindClassLocked(State& state, LPCWSTR class_name) {
  // A null class name matches no class, so CreateWindowExW given a null class fails with
  // ERROR_CANNOT_FIND_WND_CLASS and UnregisterClassW fails with ERROR_CLASS_DOES_NOT_EXIST.
  if (!class_name) return nullptr;
  // When IsAtom accepts the pointer, its numeric value is the atom. The map is keyed by
  // lower-cased name, so an atom can only be found by scanning every registered class.
  if (IsAtom(class_name)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name));
    for (auto& entry : state.classes) {
      if (entry.second.atom == atom) return &entry.second;
    }
    return nullptr;
  }
  // Lookup by name ignores case: RegisterClassExW stores each key lower-cased, so "MyClass" and
  // "MYCLASS" reach the same entry.
  auto it = state.classes.find(LowerCase(class_name));
  return it == state.classes.end() ? nullptr : &it->second;
}

bool ClassMatches(const Window& window, LPCWSTR class_name) {
  // A null class name acts as a wildcard, so FindWindowW(nullptr, title) matches on the title
  // alone.
  if (!class_name) return true;
  if (IsAtom(class_name)) return window.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name));
  // class_key was stored lower-cased by CreateWindowExW, so this comparison also ignores case.
  return window.class_key == LowerCase(class_name);
}

ATOM NextFreeAtom(State& state) {
  for (;;) {
    const ATOM atom = state.next_atom;
    // The counter wraps from 0xFFFF back to 0xC000. For example, a call with next_atom at 0xFFFF
    // can return 0xFFFF, and the following call starts at 0xC000.
    state.next_atom = state.next_atom == 0xFFFF ? 0xC000 : static_cast<ATOM>(state.next_atom + 1);
    bool used = false;
    // Any atom still held by a registered class is skipped, so an unregistered atom can be reused
    // only after the counter comes round to it again.
    for (const auto& entry : state.classes) used = used || entry.second.atom == atom;
    if (!used) return atom;
  }
}

// Sends a message if the window is still there; 0 otherwise.
LRESULT SendIfAlive(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc = CurrentProc(hwnd);
  // A missing procedure yields 0. For WM_NCCREATE, CreateWindowExW reads that 0 as a refusal.
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

// Reads or writes one slot; `size` is 4 for the LONG functions.
bool AccessSlot(Window& window, int index, std::size_t size, LONG_PTR* value, bool write) {
  LONG_PTR* field = nullptr;
  // GWLP_USERDATA and GWLP_ID map to named fields. GWLP_WNDPROC and GWLP_HINSTANCE map to named
  // fields as well, but only for pointer-width calls. Any other index, including negative ones not
  // matched here, falls through to the class's extra bytes below.
  switch (index) {
    case GWLP_USERDATA: field = &window.user_data; break;
    case GWLP_ID: field = &window.id; break;
    case GWLP_WNDPROC: {
      if (size != sizeof(LONG_PTR)) return false;  // a pointer does not fit a LONG here
      const LONG_PTR previous = reinterpret_cast<LONG_PTR>(window.proc);
      // The old procedure is returned even on a write. A subclassing caller can keep it and
      // forward messages through CallWindowProcW.
      if (write) window.proc = reinterpret_cast<WNDPROC>(*value);
      *value = previous;
      return true;
    }
    case GWLP_HINSTANCE: {
      if (size != sizeof(LONG_PTR)) return false;
      const LONG_PTR previous = reinterpret_cast<LONG_PTR>(window.instance);
      if (write) window.instance = reinterpret_cast<HINSTANCE>(*value);
      *value = previous;
      return true;
    }
    default: break;
  }
  if (field) {
    const LONG_PTR previous = *field;
    // Named fields always hold a full LONG_PTR. A value stored through SetWindowLongW arrives
    // sign-extended from LONG, and the caller truncates what is returned.
    if (write) *field = *value;
    *value = previous;
    return true;
  }
  // The whole access must fit inside the extra bytes. With cbWndExtra 8, index 4 works for a
  // 4-byte access. On a 64-bit build an 8-byte access at index 4 fails. A negative index also
  // fails here.
  if (index < 0 || static_cast<std::size_t>(index) + size > window.extra.size()) return false;
  unsigned char* at = window.extra.data() + index;
  LONG_PTR previous = 0;
  if (size == sizeof(LONG)) {
    LONG narrow = 0;
    // memcpy is used because an extra-byte offset need not be aligned for LONG or LONG_PTR.
    std::memcpy(&narrow, at, sizeof narrow);
    // The 4-byte read is sign-extended to LONG_PTR, so 0xFFFFFFFF comes back as -1.
    previous = narrow;
    if (write) {
      narrow = static_cast<LONG>(*value);
      std::memcpy(at, &narrow, sizeof narrow);
    }
  } else {
    std::memcpy(&previous, at, sizeof previous);
    if (write) std::memcpy(at, value, sizeof *value);
  }
  *value = previous;
  return true;
}

LONG_PTR SlotCall(HWND hwnd, int index, std::size_t size, LONG_PTR value, bool write) {
  State& state = GetState();
  // Every slot read and write happens under the state mutex, together with the handle lookup.
  std::lock_guard<std::mutex> lock(state.mutex);
  Window* window = FindWindowLocked(state, hwnd);
  // Failures return 0 and set the last error. A stored 0 looks the same, which is why the callers
  // clear the last error first.
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!AccessSlot(*window, index, size, &value, write)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return value;
}

// Searches the children of `parent` (null: the desktop, i.e. top-level
// windows; HWND_MESSAGE: message-only windows), newest first, as z-order has it.
HWND FindChildWindow(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A null child_after starts matching at once. Otherwise sibling windows are skipped up to and
  // including child_after, and matching begins with the one after it. If child_after is not a
  // child of parent, the result is null.
  bool searching = child_after == nullptr;
  for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
    const Window& window = it->second;
    // Only windows whose container equals parent are siblings. WS_CHILD windows have their parent
    // as container, top-level windows have null, and message-only windows have HWND_MESSAGE.
    if (window.container != parent) continue;
    if (!searching) {
      searching = it->first == child_after;
      continue;
    }
    if (!ClassMatches(window, class_name)) continue;
    // The title must match exactly, including case. A null window_name accepts any title.
    if (window_name && window.title != window_name) continue;
    return it->first;
  }
  return nullptr;
}

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* window_class) {
  CountCall("RegisterClassExW");
  // The request is refused if the record is null, if cbSize is wrong, if the name is null, if the
  // name is an atom, or if cbWndExtra is negative. A class can only be registered under a real
  // name.
  if (!window_class || window_class->cbSize != sizeof(WNDCLASSEXW) || !window_class->lpszClassName ||
      IsAtom(window_class->lpszClassName) || window_class->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // fail_register_class in the shared state forces this failure path, so callers can exercise
  // their handling of a failed registration.
  if (state.fail_register_class) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  std::wstring key = LowerCase(window_class->lpszClassName);
  // Duplicates are detected regardless of case, and the hInstance argument plays no part in the
  // key.
  if (state.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass& entry = state.classes[key];
  // name keeps the caller's casing. UnregisterClassW lower-cases it again to find the map key.
  entry.name = window_class->lpszClassName;
  entry.atom = NextFreeAtom(state);
  entry.proc = window_class->lpfnWndProc;
  entry.instance = window_class->hInstance;
  entry.window_extra = window_class->cbWndExtra;
  return entry.atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR class_name, HINSTANCE instance) {
  CountCall("UnregisterClassW");
  (void)instance;
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  WindowClass* found = FindClassLocked(state, class_name);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Unregistering is refused while any live window carries the class's atom, including a window
  // that is in the middle of being destroyed.
  for (const auto& entry : state.windows) {
    if (entry.second.atom == found->atom) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  // The key is rebuilt from the stored name because class_name may have been an atom, which is not
  // a map key.
  state.classes.erase(LowerCase(found->name.c_str()));
  return TRUE;
}

HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  CountCall("CreateWindowExW");
  HWND hwnd = nullptr;
  {
    // The window is created and recorded under the lock. The lock is released before any message
    // is sent, because the window procedure may call functions that take this same non-recursive
    // mutex.
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.fail_create_window) {
      SetLastError(ERROR_OUTOFMEMORY);
      return nullptr;
    }
    WindowClass* window_class = FindClassLocked(state, class_name);
    if (!window_class) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // A null parent and HWND_MESSAGE need no existing window. Any other parent must be a live
    // handle.
    if (parent && parent != HWND_MESSAGE && !FindWindowLocked(state, parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    Window window;
    window.class_key = LowerCase(window_class->name.c_str());
    window.atom = window_class->atom;
    window.title = window_name ? window_name : L"";
    window.proc = window_class->proc;
    // Without WS_CHILD a window parameter is an owner: the window stays top level.
    window.container = parent == HWND_MESSAGE ? HWND_MESSAGE : (child ? parent : nullptr);
    window.instance = instance;
    // For a child window, the menu argument is its control id, which GWLP_ID reads back. A
    // top-level window gets id 0.
    window.id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    // The extra bytes are zero-filled, cbWndExtra of them, so a fresh GetWindowLongW on them
    // returns 0.
    window.extra.assign(static_cast<std::size_t>(window_class->window_extra), 0);
    window.queue = CurrentQueueLocked(state);
    window.process_id = GetCurrentProcessId();
    // Handles come from a counter that steps by 4. A destroyed window's handle therefore stays
    // invalid and can never name a later window.
    hwnd = reinterpret_cast<HWND>(state.next_window);
    state.next_window += 4;
    state.windows.emplace(hwnd, std::move(window));
  }
  // CREATESTRUCTW lists its members in the reverse of CreateWindowExW's argument order:
  // lpCreateParams, hInstance, hMenu, hwndParent, cy, cx, y, x, style, lpszName, lpszClass,
  // dwExStyle.
  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       window_name, class_name, ex_style};
  const LPARAM create_param = reinterpret_cast<LPARAM>(&create);
  // If WM_NCCREATE is refused, the window is removed without WM_DESTROY or WM_NCDESTROY. This
  // includes the case of a class with no procedure.
  if (!SendIfAlive(hwnd, WM_NCCREATE, 0, create_param)) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    ForgetWindowLocked(state, hwnd);
    return nullptr;
  }
  // Returning -1 from WM_CREATE goes through the full DestroyWindow sequence, so the procedure
  // still receives WM_DESTROY and WM_NCDESTROY.
  if (SendIfAlive(hwnd, WM_CREATE, 0, create_param) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure may have destroyed the window while handling its creation messages. In that case
  // the caller gets null.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// WM_DESTROY and WM_NCDESTROY go out while the handle is still valid; after
// that the handle is dead for good (handles are never reused).
BOOL WINAPI DestroyWindow(HWND hwnd) {
  CountCall("DestroyWindow");
  State& state = GetState();
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindWindowLocked(state, hwnd);
    // The destroying flag makes a second DestroyWindow on the same window fail instead of
    // recursing, for example one issued from its own WM_DESTROY handler.
    if (!window || window->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Only the thread whose queue the window was created on may destroy it.
    if (window->queue->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    window->destroying = true;
  }
  SendIfAlive(hwnd, WM_DESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // Children are collected after WM_DESTROY. Any child created in that handler is therefore also
    // destroyed.
    for (const auto& entry : state.windows) {
      if (entry.second.container == hwnd) children.push_back(entry.first);
    }
  }
  // Each child goes through the whole sequence before the parent gets WM_NCDESTROY. Only WS_CHILD
  // windows are collected; owned top-level windows survive.
  for (HWND child : children) DestroyWindow(child);
  SendIfAlive(hwnd, WM_NCDESTROY, 0, 0);
  std::lock_guard<std::mutex> lock(state.mutex);
  ForgetWindowLocked(state, hwnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  CountCall("IsWindow");
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A window stays valid during its destruction, until ForgetWindowLocked. The destroying flag
  // does not affect this result.
  return FindWindowLocked(state, hwnd) ? TRUE : FALSE;
}

HWND WINAPI FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name) {
  CountCall("FindWindowExW");
  return FindChildWindow(parent, child_after, class_name, window_name);
}

HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  CountCall("FindWindowW");
  // With a null parent, only top-level windows are searched. Message-only windows and children are
  // never found this way.
  return FindChildWindow(nullptr, nullptr, class_name, window_name);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  CountCall("GetWindowThreadProcessId");
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  Window* window = FindWindowLocked(state, hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (process_id) *process_id = window->process_id;
  // The thread returned is the one whose queue was current when the window was created.
  return window->queue->thread_id;
}

// Like Windows, success does not clear the last error: a caller that must
// tell a stored 0 from a failure sets the last error to 0 first.
LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  CountCall("SetWindowLongPtrW");
  // On success the previous value is returned. For a write to GWLP_WNDPROC, that is the replaced
  // procedure.
  return SlotCall(hwnd, index, sizeof(LONG_PTR), value, true);
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  CountCall("GetWindowLongPtrW");
  return SlotCall(hwnd, index, sizeof(LONG_PTR), 0, false);
}

// The 32-bit forms keep only a LONG: a pointer stored through them is cut.
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  CountCall("SetWindowLongW");
  // A negative LONG is sign-extended on its way in, and the 32-bit result keeps only the low part
  // of what was previously stored.
  return static_cast<LONG>(SlotCall(hwnd, index, sizeof(LONG), value, true));
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
  CountCall("GetWindowLongW");
  return static_cast<LONG>(SlotCall(hwnd, index, sizeof(LONG), 0, false));
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CountCall("DefWindowProcW");
  (void)wparam;
  (void)lparam;
  switch (message) {
    // Accepting WM_NCCREATE lets creation proceed. WM_CLOSE destroys the window. Every other
    // message yields 0.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    default: return 0;
  }
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CountCall("CallWindowProcW");
  // A null procedure yields 0, the same as SendIfAlive on a window with none.
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

}  // extern "C"
