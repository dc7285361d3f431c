#pragma once

// Counts the window-system calls (user32 and shell32 entry points) per
// simulated process, so that tests can pin how many calls an operation
// makes. Each entry point counts itself once, on entry.
namespace win32_standin {
namespace detail {

// `function` must be a string literal (its address is not kept, its text is).
void CountCall(const char* function);

}  // namespace detail
}  // namespace win32_standin
