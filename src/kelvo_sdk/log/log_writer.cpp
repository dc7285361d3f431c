#include "kelvo_sdk/log/log_writer.h"

#include <utility>

__logwriter::__logwriter(int level, const char* file, int line, const char* function, Sink sink)
    : file_(file ? file : ""),
      function_(function ? function : ""),
      level_(level),
      line_(line),
      sink_(std::move(sink)) {}

__logwriter::~__logwriter() {
  if (!sink_) return;
  try {
    sink_(tag_.c_str(), file_.c_str(), line_, function_.c_str(), level_, stream_.str());
  } catch (...) {
    // The host's log failed; the statement that logged must not.
  }
}
