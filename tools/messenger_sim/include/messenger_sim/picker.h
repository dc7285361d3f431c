#pragma once

// Letting a person make the selection: with a picker set, the simulator asks
// it for each selection request and answers only once the person is done,
// as the messenger answers when its picker window closes. The picker sees
// the directory as it stood when the request came in; the answer is built
// by the same code as a headless answer, from the contacts chosen.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "messenger_sim/contact_directory.h"

namespace messenger_sim {

// The envelope's "error_code" when the person cancels a selection (with
// "error_message" kSelectionCancelledMessage and an empty content).
constexpr std::int64_t kErrorSelectionCancelled = 40010;
constexpr char kSelectionCancelledMessage[] = "selection cancelled";

// The picker window (Windows): its class, and the id of its list box; its
// buttons are IDOK and IDCANCEL.
constexpr wchar_t kPickerWindowClass[] = L"Norvane.Kelvo.ContactPicker";
constexpr int kPickerListId = 1001;

// One selection to make.
struct PickRequest {
  std::string command;                // "SELECT_CONTACTS", ... (the title says which)
  std::vector<Contact> contacts;      // what to choose from, in directory order
  std::vector<std::size_t> selected;  // indices into contacts chosen already (privileged contacts)
};

// What the person did: the chosen indices into PickRequest::contacts, in
// directory order, or a cancel.
struct PickResult {
  bool cancelled = false;
  std::vector<std::size_t> chosen;
};

using PickDone = std::function<void(const PickResult&)>;
// Starts a selection and returns; `done` is called once, later, from the
// thread's message loop. Must not run a nested modal loop.
using Picker = std::function<void(const PickRequest&, PickDone done)>;

// The window title for a selection command: "Kelvo - Select contacts", ...
std::wstring PickerTitle(const std::string& command);

// A modeless picker window for each request (Windows). Elsewhere an empty
// Picker: there is no display to show it on.
Picker MakeWindowPicker();

}  // namespace messenger_sim
