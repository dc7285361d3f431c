#pragma once

// Driving an open picker window from any process, as a person would, through
// the messages of its list box and buttons: for tests and scripts
// (picker_click.exe). Windows only. Nothing here waits: callers poll with
// their own message pump, since the answer the picker sends may need it.

#include <windows.h>

#include <string>
#include <vector>

namespace messenger_sim {

// The first picker window on the desktop that is shown (complete), or null.
HWND FindPicker();
// Its title ("Kelvo - Select contacts", ...).
std::wstring PickerTitleOf(HWND picker);
// The list box entries, in order ("Name<TAB>contact id  /  open user id").
std::vector<std::wstring> PickerEntries(HWND picker);
// The indices of the selected entries, in order.
std::vector<int> PickerSelection(HWND picker);
// Selects exactly `entries` (LB_SETSEL); false when an index is out of range
// or the list box does not take it.
bool SelectOnly(HWND picker, const std::vector<int>& entries);
// Clicks IDOK or IDCANCEL (BM_CLICK, posted); false without such a button.
bool ClickButton(HWND picker, int button_id);

}  // namespace messenger_sim
