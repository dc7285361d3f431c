// The host's log as a test double: lines are kept in memory with everything
// the caller passed, and optionally echoed to stderr.

#include "base/log/log.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "quorvin_standin/host_control.h"

namespace {

// Every field is read or written only while mutex is held.
struct LogState {
  std::mutex mutex;
  int level = host_control::kDefaultLogLevel;
  // Counts GetLogLevel calls so a test can check that the level was consulted; only ResetLog sets
  // it back to zero.
  int level_calls = 0;
  bool echo = false;
  std::vector<host_control::LogLine> lines;
  std::function<void(const host_control::LogLine&)> observer;
};

// Never destroyed: modules may log while the process unloads.
LogState& State() {
  static LogState* const state = new LogState;
  return *state;
}

}  // namespace

namespace base {
namespace log {

int GetLogLevel() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.level_calls;
  return state.level;
}

// Null tag, file or function pointers are stored as empty strings. The entry is stored before echo
// or the observer runs, so an observer that calls LogLines already sees it.
void PrintLog(const char* tag, const char* file, int line, const char* function, int level,
              const std::string& message) {
  host_control::LogLine entry;
  entry.tag = tag ? tag : "";
  entry.file = file ? file : "";
  entry.line = line;
  entry.function = function ? function : "";
  entry.level = level;
  entry.message = message;

  LogState& state = State();
  // Observer and echo are copied under the lock and used after it is released: the mutex is not
  // recursive, so an observer that logs or calls ResetLog would otherwise deadlock.
  std::function<void(const host_control::LogLine&)> observer;
  bool echo = false;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.lines.push_back(entry);
    observer = state.observer;
    echo = state.echo;
  }
  if (echo) {
    // Only level, function and message are echoed; tag, file and line stay in the stored entry
    // alone.
    std::fprintf(stderr, "[host log %d] %s: %s\n", level, entry.function.c_str(),
                 entry.message.c_str());
  }
  if (observer) observer(entry);
}

}  // namespace log
}  // namespace base

namespace host_control {

void SetLogLevel(int level) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.level = level;
}

std::vector<LogLine> LogLines() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.lines;
}

void ClearLogLines() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.lines.clear();
}

int GetLogLevelCalls() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.level_calls;
}

void SetLogEcho(bool echo) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.echo = echo;
}

void SetLogObserver(std::function<void(const LogLine&)> observer) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.observer = std::move(observer);
}

void ResetLog() {
  LogState& state = State();
  // Declared outside the locked block so the previous observer and its captures are destroyed at
  // return, after the mutex is released.
  std::function<void(const LogLine&)> old_observer;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.level = kDefaultLogLevel;
    state.level_calls = 0;
    state.echo = false;
    state.lines.clear();
    old_observer = std::move(state.observer);
    state.observer = nullptr;
  }
}

}  // namespace host_control
