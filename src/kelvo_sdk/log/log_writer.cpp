#include "kelvo_sdk/log/log_writer.h"

#include <utility>

#include "kelvo_sdk/support/guarded_call.h"

kelvo::logging::LogWriter::LogWriter(int level, const char* file, int line, const char* function, Sink sink)
    : file_(file ? file : ""),
      function_(function ? function : ""),
      level_(level),
      line_(line),
      sink_(std::move(sink)) {}

kelvo::logging::LogWriter::~LogWriter() {
  if (!sink_) return;
  // The host's log failing loses the line, never the statement that logged.
  kelvo::GuardedCall([&] { sink_(tag_.c_str(), file_.c_str(), line_, function_.c_str(), level_, stream_.str()); });
}
