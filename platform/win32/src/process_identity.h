#pragma once

// Which simulated process the calling thread acts for (see ScopedProcess).
#include <windows.h>

namespace win32_standin {
namespace detail {

DWORD CurrentProcessId();
void SetCurrentProcessId(DWORD pid);

}  // namespace detail
}  // namespace win32_standin
