// The log handler's C entry point (the standalone library's only
// destination for its lines).

#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/log/log_handler.h"

extern "C" {

KELVO_C_API kelvo_status KELVO_CALL kelvo_set_log_handler(int min_level, kelvo_log_fn handler, void* user) {
  return kelvo_c::GuardedEntry(__func__, [&] {
    kelvo::logging::SetLogHandler(min_level, handler, user);
    return KELVO_OK;
  });
}

}  // extern "C"
