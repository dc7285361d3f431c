#pragma once

// Sample configurations more than one suite uses.

#include <cstdint>

#include "kelvo_sdk/kvapi/types.h"

namespace kvapi_test {

// The identity the client suites configure; "ou-alice" is a contact of the
// simulator's directory.
kvapi::Config SampleConfig();

// While alive, "request_time" reads first, first + 1, first + 2, ...
class CountingClock {
 public:
  explicit CountingClock(std::int64_t first);
  ~CountingClock();
  CountingClock(const CountingClock&) = delete;
  CountingClock& operator=(const CountingClock&) = delete;
};

}  // namespace kvapi_test
