/*
 * Supplies the system clock through std::time, widened to 64 bits.
 */
#include "kelvo_sdk/client/unix_time.h"

#include <ctime>

namespace kvapi {

std::int64_t SystemUnixTime() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace kvapi
