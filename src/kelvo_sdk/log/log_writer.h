#pragma once

// The library's one way to log. A statement asks the host for its level
// first; only when the line is wanted is a writer built, the pieces streamed
// into it, and the finished text handed to the host in one call when the
// writer goes out of scope at the end of the statement.
//
//   KV_LOG(6, "KelvoSDKInstance::FetchSession") << "fetch kvapi error_code " << code;
//
// When the host's level is below the statement's, no operand is evaluated.
//
// Where the finished line goes is the product's choice, made at link time:
// log_sink_framework.cpp hands it to the host framework's log,
// log_sink_handler.cpp to the handler a C host sets. No other code knows.

#include <functional>
#include <string>

#include "kelvo_sdk/log/line_text.h"

namespace kelvo {
namespace logging {

class LogWriter {
 public:
  using Sink = std::function<void(const char* tag, const char* file, int line,
                                  const char* function, int level, const std::string& message)>;

  LogWriter(int level, const char* file, int line, const char* function, Sink sink);
  // Delivers the text to the sink once; a writer without a sink discards it.
  // Never throws: a failing sink loses the line, not the caller's statement.
  virtual ~LogWriter();

  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  LineText& stream() { return stream_; }

 private:
  LineText stream_;
  std::string file_;
  std::string function_;
  int level_;
  int line_;
  std::string tag_;
  Sink sink_;
};

// True when the current destination wants a line of this level. Defined by
// the sink the product links.
bool Enabled(int level);

// The current destination of finished lines. Defined by the same sink.
LogWriter::Sink HostSink();


// Turns the streamed expression into void so that it fits the conditional.
struct Voidify {
  void operator&(LineText&) {}
};

}  // namespace logging
}  // namespace kelvo

// The conditional form (rather than an if) keeps the macro one expression,
// safe inside an unbraced if/else of the caller.
#define KV_LOG(level, function)                                                        \
  !::kelvo::logging::Enabled(level)                                                    \
      ? (void)0                                                                        \
      : ::kelvo::logging::Voidify() &                                                  \
            ::kelvo::logging::LogWriter((level), __FILE__, __LINE__, (function),       \
                                        ::kelvo::logging::HostSink())                  \
                .stream()

namespace kelvo {
namespace logging {

// For kelvo::GuardedCall's on_throw: what code the library called threw,
// logged at level 3 under `function` as "<event>: <what>", or as "<event>"
// alone for something that is not a std::exception.
inline auto LogThrown(const char* function, const char* event) {
  return [function, event](const char* what) {
    if (what != nullptr) {
      KV_LOG(3, function) << event << ": " << what;
    } else {
      KV_LOG(3, function) << event;
    }
  };
}

}  // namespace logging
}  // namespace kelvo
