#include "kelvo_sdk/client/unix_time.h"

#include <windows.h>

namespace kvapi {
namespace {

// FILETIME counts 100 ns intervals from 1601-01-01; the Unix epoch is this
// many of them later.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000LL;
constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;

}  // namespace

// Read straight from the system clock: the runtime's _time64 also consults
// the time-zone settings on every call, which costs more than the rest of a
// request's content. 64-bit, so it does not end in 2038.
std::int64_t SystemUnixTime() {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks = {};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  return (static_cast<std::int64_t>(ticks.QuadPart) - kUnixEpochInFileTime) / kFileTimeTicksPerSecond;
}

}  // namespace kvapi
