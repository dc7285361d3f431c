#include "support/samples.h"

#include "kelvo_sdk/client/unix_time.h"

namespace kvapi_test {
namespace {

std::int64_t g_clock_next = 0;

std::int64_t CountingNow() { return g_clock_next++; }

}  // namespace

kvapi::Config SampleConfig() {
  kvapi::Config config;
  config.appid = "app-kv";
  config.open_userid = "ou-alice";
  config.signature = "sig-1";
  config.state = "";
  config.noncestr = "nonce-1";
  config.timestamp = 1700000000;
  return config;
}

CountingClock::CountingClock(std::int64_t first) {
  g_clock_next = first;
  kvapi::SetUnixTimeSource(&CountingNow);
}

CountingClock::~CountingClock() { kvapi::SetUnixTimeSource(nullptr); }

}  // namespace kvapi_test
