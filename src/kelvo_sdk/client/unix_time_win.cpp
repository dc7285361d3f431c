#include "kelvo_sdk/client/unix_time.h"

#include <time.h>

namespace kvapi {

// 64-bit even in the 32-bit runtime, so it does not end in 2038.
std::int64_t SystemUnixTime() {
  return static_cast<std::int64_t>(_time64(nullptr));
}

}  // namespace kvapi
