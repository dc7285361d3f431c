/*
 * Reads and drives an open picker from outside its process. It finds the first visible window of
 * the picker class, reads the title, list entries and selection, replaces the selection, and posts
 * button clicks. The list is always reached as the picker's dialog item kPickerListId.
 */
#include "messenger_sim/picker_driver.h"

#include "messenger_sim/picker.h"

namespace messenger_sim {
namespace {

HWND ListOf(HWND picker) { return picker == nullptr ? nullptr : GetDlgItem(picker, kPickerListId); }

}  // namespace

// Only a visible picker is complete: its controls are made before it is shown.
HWND FindPicker() {
  HWND picker = nullptr;
  while ((picker = FindWindowExW(nullptr, picker, kPickerWindowClass, nullptr)) != nullptr) {
    if (IsWindowVisible(picker)) return picker;
  }
  return nullptr;
}

std::wstring PickerTitleOf(HWND picker) {
  wchar_t title[256] = {};
  const int length = GetWindowTextW(picker, title, 256);
  return std::wstring(title, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::vector<std::wstring> PickerEntries(HWND picker) {
  std::vector<std::wstring> entries;
  HWND list = ListOf(picker);
  if (list == nullptr) return entries;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_ERR is negative: the entry is gone, so stop with what was read.
    if (length < 0) break;
    // One extra character for the terminator that LB_GETTEXT writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
    // LB_GETTEXT returns the count copied without the terminator; LB_ERR leaves an empty entry.
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    entries.push_back(text);
  }
  return entries;
}

std::vector<int> PickerSelection(HWND picker) {
  std::vector<int> selected;
  HWND list = ListOf(picker);
  if (list == nullptr) return selected;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) selected.push_back(static_cast<int>(i));
  }
  return selected;
}

bool SelectOnly(HWND picker, const std::vector<int>& entries) {
  HWND list = ListOf(picker);
  if (list == nullptr) return false;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // Every index is checked before anything changes, so a bad list leaves the selection as it was;
  // with 3 entries, {0,3} fails here.
  for (const int entry : entries) {
    if (entry < 0 || entry >= count) return false;
  }
  // Index -1: every entry.
  if (SendMessageW(list, LB_SETSEL, FALSE, -1) == LB_ERR) return false;
  for (const int entry : entries) {
    if (SendMessageW(list, LB_SETSEL, TRUE, entry) == LB_ERR) return false;
  }
  return true;
}

bool ClickButton(HWND picker, int button_id) {
  HWND button = picker == nullptr ? nullptr : GetDlgItem(picker, button_id);
  // Posted, not sent: the click runs in the picker's own message loop, and this returns without
  // waiting for it.
  return button != nullptr && PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

}  // namespace messenger_sim
