// The picker window: a modeless top-level window per selection, with the
// directory in a multi-select list box, and OK and Cancel. It runs in the
// simulator's own message loop (no modal loop of its own, so requests,
// control lines and late answers keep flowing while a person chooses), and
// the answer goes out only after the window is gone.

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "messenger_sim/picker.h"
#include "utf8_win.h"

namespace messenger_sim {
namespace {

constexpr int kClientWidth = 420;
constexpr int kClientHeight = 280;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kPromptHeight = 36;
constexpr int kPromptId = 1000;
// Where the list's second column starts, in dialog units of its font.
constexpr int kIdColumnTab = 84;

// "Alice Archer<TAB>c-1001 / ou-alice": the name, then both of its ids, as
// contact selections return the first and the others the second.
std::wstring EntryText(const Contact& contact) {
  const std::wstring name = Widen(contact.name.empty() ? contact.open_userid : contact.name);
  // The space keeps Wine's tabbed text from clipping the name's last letter.
  return name + L" \t" + Widen(contact.id) + L"  /  " + Widen(contact.open_userid);
}

const wchar_t* PromptFor(const PickRequest& request) {
  if (request.command == "SELECT_PRIVILEDGED_CONTACTS") {
    return L"Click the people to add or remove; those the meeting has already are selected. "
           L"Press OK when done.";
  }
  if (request.command == "SELECT_USER_DIAL_TICKET") return L"Click the people to call, then press OK.";
  return L"Click the contacts to choose (name, then contact id / open user id), then press OK.";
}

class PickerWindow {
 public:
  // Shows a picker for `request`; false when no window could be made.
  static bool Show(const PickRequest& request, PickDone done) {
    RegisterOnce();
    auto* picker = new PickerWindow(std::move(done));
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 3;
    // The window owns `picker` from WM_NCCREATE on and deletes it in WM_NCDESTROY.
    Creation creation{picker};
    HWND window = CreateWindowExW(ex_style, kPickerWindowClass, PickerTitle(request.command).c_str(), style, x, y,
                                  width, height, nullptr, nullptr, GetModuleHandleW(nullptr), &creation);
    if (window == nullptr) {
      if (!creation.adopted) delete picker;
      return false;
    }
    picker->CreateControls(request);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    SetFocus(picker->list_);
    return true;
  }

 private:
  struct Creation {
    PickerWindow* picker;
    bool adopted = false;  // set once the window owns the picker
  };

  explicit PickerWindow(PickDone done) : done_(std::move(done)) {}

  static void RegisterOnce() {
    static const bool registered = [] {
      WNDCLASSEXW window_class = {};
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = &PickerWindow::WindowProc;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
      window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      window_class.lpszClassName = kPickerWindowClass;
      return RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
  }

  HWND AddChild(const wchar_t* window_class, const wchar_t* text, DWORD style, int id, int x, int y, int width,
                int height) {
    HWND child = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                 nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return child;
  }

  void CreateControls(const PickRequest& request) {
    const int inner_width = kClientWidth - 2 * kMargin;
    const int buttons_y = kClientHeight - kMargin - kButtonHeight;
    const int list_y = kMargin + kPromptHeight;
    AddChild(L"STATIC", PromptFor(request), SS_LEFT, kPromptId, kMargin, kMargin, inner_width, kPromptHeight);
    list_ = AddChild(L"LISTBOX", L"",
                     WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_MULTIPLESEL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT |
                         LBS_NOTIFY,
                     kPickerListId, kMargin, list_y, inner_width, buttons_y - kMargin - list_y);
    int tab = kIdColumnTab;
    SendMessageW(list_, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    for (const auto& contact : request.contacts) {
      SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(EntryText(contact).c_str()));
    }
    for (const auto index : request.selected) SendMessageW(list_, LB_SETSEL, TRUE, static_cast<LPARAM>(index));
    const int ok_x = kClientWidth - kMargin - 2 * kButtonWidth - 8;
    AddChild(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, ok_x, buttons_y, kButtonWidth, kButtonHeight);
    AddChild(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, ok_x + kButtonWidth + 8, buttons_y,
             kButtonWidth, kButtonHeight);
  }

  PickResult Chosen() const {
    PickResult result;
    const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      if (SendMessageW(list_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) {
        result.chosen.push_back(static_cast<std::size_t>(i));
      }
    }
    return result;
  }

  // The window goes first and the answer after: a host that looks for the
  // picker when its callback runs finds it gone.
  void Finish(bool ok) {
    PickResult result;
    if (ok) {
      result = Chosen();
    } else {
      result.cancelled = true;
    }
    PickDone done = std::exchange(done_, nullptr);
    DestroyWindow(window_);  // deletes this
    if (done) done(result);
  }

  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
          Finish(LOWORD(wparam) == IDOK);
          return 0;
        }
        break;
      case WM_CLOSE:  // the caption's close box: as Cancel
        Finish(false);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* creation = static_cast<Creation*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      creation->adopted = true;
      creation->picker->window_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->picker));
    }
    auto* picker = reinterpret_cast<PickerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (picker == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
      // Gone without OK or Cancel (the process ends): nothing is answered.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete picker;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    try {
      return picker->Handle(message, wparam, lparam);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "messenger_sim: picker: %s\n", error.what());
      return 0;
    }
  }

  HWND window_ = nullptr;
  HWND list_ = nullptr;
  PickDone done_;
};

}  // namespace

Picker MakeWindowPicker() {
  return [](const PickRequest& request, PickDone done) {
    PickDone fallback = done;
    if (!PickerWindow::Show(request, std::move(done))) {
      // Without a window nobody can choose: say so and answer as a cancel,
      // rather than leave the host waiting for ever.
      std::fprintf(stderr, "messenger_sim: cannot show the picker window (error %lu)\n", GetLastError());
      PickResult cancelled;
      cancelled.cancelled = true;
      fallback(cancelled);
    }
  };
}

}  // namespace messenger_sim
