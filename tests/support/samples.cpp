/*
 * Supplies the shared sample Config and a test clock: CountingClock seeds a file-level counter and
 * installs CountingNow as the library's time source until it is destroyed.
 */
#include "support/samples.h"

#include "kelvo_sdk/client/unix_time.h"

namespace kvapi_test {
namespace {

std::int64_t g_clock_next = 0;

std::int64_t CountingNow() { return g_clock_next++; }

}  // namespace

kvapi::Config SampleConfig() {
  // appid, open_userid, signature, state, noncestr, timestamp
  return kvapi::Config{"app-kv", "ou-alice", "sig-1", "", "nonce-1", 1700000000};
}

CountingClock::CountingClock(std::int64_t first) {
  g_clock_next = first;
  kvapi::SetUnixTimeSource(&CountingNow);
}

CountingClock::~CountingClock() { kvapi::SetUnixTimeSource(nullptr); }

}  // namespace kvapi_test
