/*
 * Reads the current Unix time through a swappable function pointer; while it is null, the system
 * clock answers.
 */
#include "kelvo_sdk/client/unix_time.h"

namespace kvapi {
namespace {

UnixTimeSource g_source = nullptr;

}  // namespace

std::int64_t CurrentUnixTime() {
  return g_source != nullptr ? g_source() : SystemUnixTime();
}

UnixTimeSource SetUnixTimeSource(UnixTimeSource source) {
  const UnixTimeSource previous = g_source;
  g_source = source;
  // Returned so the caller can restore the earlier source later.
  return previous;
}

}  // namespace kvapi
