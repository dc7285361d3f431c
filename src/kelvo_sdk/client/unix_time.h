#pragma once

// The clock behind "request_time": whole seconds since the Unix epoch.
// Tests may put a clock of their own in place.

#include <cstdint>

namespace kvapi {

using UnixTimeSource = std::int64_t (*)();

// The current Unix time from the installed source (the system clock unless
// replaced).
std::int64_t CurrentUnixTime();

// The platform's own clock (the system time on Windows, time() elsewhere).
std::int64_t SystemUnixTime();

// Installs `source` (null restores the system clock) and returns the one it
// replaces. For tests; not thread-safe, like the rest of the client.
UnixTimeSource SetUnixTimeSource(UnixTimeSource source);

}  // namespace kvapi
