#include "kelvo_sdk/channel/result_text.h"

#include "kelvo_sdk/channel/commands.h"

namespace kvapi {

const char* ResultText(std::int64_t code) {
  switch (code) {
    case kStatusOk: return "success";
    case kStatusPeerIpcMissing: return "the messenger is up without its IPC window (or, for a session, no key within 3 s)";
    case kStatusBadContent: return "no session key set, or an answer that is missing, undecryptable or unreadable";
    case 630004: return "no open user id configured";
    case kStatusLaunchFailed: return "the messenger is not running and could not be started";
    case kStatusPeerGone: return "the messenger went away before answering";
    case kStatusReplaced: return "replaced by a later operation while the messenger was starting";
    case kStatusCancelled: return "cancelled: the client was closed before the answer came";
    case kStatusLaunchTimeout: return "the messenger was started but did not announce itself in time";
    default: return "";
  }
}

Status LibraryStatus(std::int64_t code) {
  // The C++ faces keep the message empty for the library's own codes, as
  // they always have; the C face fills in ResultText.
  Status status;
  status.error_code = code;
  return status;
}

}  // namespace kvapi
