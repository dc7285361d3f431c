// The C face's version and its words for statuses and codes.

#include "kelvo_sdk/channel/result_text.h"
#include "kelvo_sdk/kelvo_c.h"

extern "C" {

// Returns the KELVO_C_API_VERSION this library was built with, which a caller can compare with the
// value in the header it compiled against.
KELVO_C_API int KELVO_CALL kelvo_api_version(void) { return KELVO_C_API_VERSION; }

// Every text is a string literal, so the pointer stays valid and must not be freed. A value
// outside the listed statuses falls out of the switch to "unknown status".
KELVO_C_API const char* KELVO_CALL kelvo_status_text(kelvo_status status) {
  switch (status) {
    case KELVO_OK: return "taken";
    case KELVO_ERROR_NULL_HANDLE: return "the client handle is NULL";
    case KELVO_ERROR_UNKNOWN_HANDLE: return "not a handle the library handed out";
    case KELVO_ERROR_CLOSED: return "the client was closed";
    case KELVO_ERROR_NULL_ARGUMENT: return "a required string, record, callback or out pointer is NULL";
    case KELVO_ERROR_INVALID_ARGUMENT: return "a negative count, or a record size smaller than the record";
    case KELVO_ERROR_IN_CALLBACK: return "refused inside a callback";
    case KELVO_ERROR_WRONG_THREAD: return "the client was opened on another thread";
    case KELVO_ERROR_NOT_READY: return "no key code has arrived yet";
    case KELVO_ERROR_INTERNAL: return "the library failed inside";
    case KELVO_ERROR_NO_WINDOW: return "the client's message window could not be made";
  }
  return "unknown status";
}

// Forwards the code unchanged to kvapi::ResultText.
KELVO_C_API const char* KELVO_CALL kelvo_result_text(int64_t code) { return kvapi::ResultText(code); }

}  // extern "C"
