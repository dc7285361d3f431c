#pragma once

// The library's one way to log. A statement asks the host for its level
// first; only when the line is wanted is a writer built, the pieces streamed
// into it, and the finished text handed to the host in one call when the
// writer goes out of scope at the end of the statement.
//
//   KV_LOG(6, "KelvoSDKInstance::FetchSession") << "fetch kvapi error_code " << code;
//
// When the host's level is below the statement's, no operand is evaluated.

#include <functional>
#include <ostream>
#include <sstream>
#include <string>

class __logwriter {
 public:
  using Sink = std::function<void(const char* tag, const char* file, int line,
                                  const char* function, int level, const std::string& message)>;

  __logwriter(int level, const char* file, int line, const char* function, Sink sink);
  // Delivers the text to the sink once; a writer without a sink discards it.
  // Never throws: a failing sink loses the line, not the caller's statement.
  virtual ~__logwriter();

  __logwriter(const __logwriter&) = delete;
  __logwriter& operator=(const __logwriter&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  std::ostringstream stream_;
  std::string file_;
  std::string function_;
  int level_;
  int line_;
  std::string tag_;
  Sink sink_;
};

namespace kelvo {
namespace logging {

// True when the host's current level lets a line of this level through.
bool Enabled(int level);

// A sink bound to the host's print function.
__logwriter::Sink HostSink();

// Turns the streamed expression into void so that it fits the conditional.
struct Voidify {
  void operator&(std::ostream&) {}
};

}  // namespace logging
}  // namespace kelvo

// The conditional form (rather than an if) keeps the macro one expression,
// safe inside an unbraced if/else of the caller.
#define KV_LOG(level, function)                                                        \
  !::kelvo::logging::Enabled(level)                                                    \
      ? (void)0                                                                        \
      : ::kelvo::logging::Voidify() &                                                  \
            ::__logwriter((level), __FILE__, __LINE__, (function),                     \
                          ::kelvo::logging::HostSink())                                \
                .stream()
