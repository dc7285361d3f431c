// Per-process counts of window-system calls (see win32_standin/control.h).
#include "call_counter.h"

#include <map>
#include <mutex>
#include <string>

#include "process_identity.h"
#include "win32_standin/control.h"

namespace win32_standin {
namespace detail {
namespace {

// Its own lock: counting happens inside calls that take the state's lock.
struct Counts {
  std::mutex mutex;
  std::map<DWORD, CallCounts> by_process;
};

// Never destroyed: other libraries' static destructors may still call in.
Counts& GetCounts() {
  static Counts* counts = new Counts();
  return *counts;
}

}  // namespace

void CountCall(const char* function) {
  Counts& counts = GetCounts();
  const DWORD process = CurrentProcessId();
  std::lock_guard<std::mutex> lock(counts.mutex);
  ++counts.by_process[process][function];
}

}  // namespace detail

CallCounts WindowCallCounts(DWORD process_id) {
  detail::Counts& counts = detail::GetCounts();
  std::lock_guard<std::mutex> lock(counts.mutex);
  auto it = counts.by_process.find(process_id);
  return it == counts.by_process.end() ? CallCounts() : it->second;
}

std::uint64_t TotalWindowCalls(DWORD process_id) {
  std::uint64_t total = 0;
  for (const auto& entry : WindowCallCounts(process_id)) total += entry.second;
  return total;
}

void ResetWindowCallCounts() {
  detail::Counts& counts = detail::GetCounts();
  std::lock_guard<std::mutex> lock(counts.mutex);
  counts.by_process.clear();
}

}  // namespace win32_standin
