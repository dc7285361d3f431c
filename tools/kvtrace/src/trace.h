#pragma once

// Turns a recording into request/answer pairs for people: each request with
// the answers whose "respid" names it, contents decrypted with the session
// keys given, and each answer's status settled exactly as the library
// settles it (the library's own envelope decoding does the work).

#include <cstddef>
#include <string>
#include <vector>

#include "recording.h"

namespace kvtrace {

struct TraceOptions {
  // Session keys to try on every encrypted content, in this order.
  std::vector<std::string> keys;
  bool show_secrets = false;
};

struct TraceSummary {
  std::size_t exchanges = 0;     // requests from the library
  std::size_t unanswered = 0;    // requests without any recorded answer
  std::size_t notices = 0;       // messages from the messenger that answer no request
  std::size_t decrypted = 0;     // encrypted contents that decrypted with a given key
  std::size_t undecrypted = 0;   // encrypted contents that did not
  std::size_t unreadable = 0;    // envelopes that are not JSON objects
};

// The whole report, ending with a summary line.
std::string FormatTrace(const Recording& recording, const TraceOptions& options, TraceSummary* summary);

// The key codes that "GET_KEYCODE" answers carry, in order, without repeats:
// what a host exchanges for session keys.
std::vector<std::string> KeyCodesIn(const Recording& recording);

// Words for a status code as it appears on the wire.
std::string DescribeWireCode(long long code);

}  // namespace kvtrace
