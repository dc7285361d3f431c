// The standalone product: lines go to the handler the host set through the
// C face, formatted "function: message", or nowhere.

#include <atomic>
#include <mutex>
#include <string>

#include "kelvo_sdk/log/log_handler.h"
#include "kelvo_sdk/log/log_writer.h"

namespace kelvo {
namespace logging {
namespace {

struct Handler {
  kelvo_log_fn function = nullptr;
  void* user = nullptr;
};

// Recursive: the handler may set or remove itself from inside a delivery.
std::recursive_mutex& HandlerMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
Handler g_handler;
// Read without the lock on every statement; a level below every line's means
// no handler, so a statement without one costs one atomic load.
std::atomic<int> g_min_level{0};
// A line logged by a library call the handler makes is dropped, not
// delivered into the handler again.
thread_local bool t_delivering = false;

void Deliver(const char*, const char*, int, const char* function, int level, const std::string& message) {
  if (t_delivering) return;
  std::lock_guard<std::recursive_mutex> lock(HandlerMutex());
  if (g_handler.function == nullptr || level > g_min_level.load(std::memory_order_relaxed)) return;
  std::string line = function != nullptr && *function != '\0' ? std::string(function) + ": " + message : message;
  t_delivering = true;
  try {
    g_handler.function(g_handler.user, level, line.c_str());
  } catch (...) {
    // A C++ host's handler that throws keeps its exception on its side.
  }
  t_delivering = false;
}

}  // namespace

void SetLogHandler(int min_level, kelvo_log_fn handler, void* user) {
  std::lock_guard<std::recursive_mutex> lock(HandlerMutex());
  g_handler.function = handler;
  g_handler.user = handler != nullptr ? user : nullptr;
  g_min_level.store(handler != nullptr ? min_level : 0, std::memory_order_relaxed);
}

bool Enabled(int level) { return level <= g_min_level.load(std::memory_order_relaxed); }

kelvo::logging::LogWriter::Sink HostSink() { return &Deliver; }

}  // namespace logging
}  // namespace kelvo
