#pragma once

// The destination of the standalone product's lines: one handler a C host
// sets for the whole process, or none (then nothing is written).

#include "kelvo_sdk/kelvo_c.h"

namespace kelvo {
namespace logging {

// Lines of level <= min_level go to handler(user, level, line) from now on;
// a null handler removes it. Waits for a line being delivered on another
// thread, so that the old handler is never called once this returns.
void SetLogHandler(int min_level, kelvo_log_fn handler, void* user);

}  // namespace logging
}  // namespace kelvo
