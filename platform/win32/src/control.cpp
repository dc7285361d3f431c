// Control interface for tests, the messenger simulator and the demo host.
#include "win32_standin/control.h"

#include <algorithm>
#include <utility>

#include "process_identity.h"
#include "standin_state.h"

namespace win32_standin {
namespace detail {
namespace {

// Each thread starts out acting for kDefaultProcessId. ScopedProcess and SendMessageW switch this
// value for a while, and the change is seen only by the thread that makes it.
thread_local DWORD t_process_id = kDefaultProcessId;

// Empties the windows, the timers, the URL handlers and each thread queue's posted messages, quit
// flag and tasks, and clears both failure switches. Registered classes are kept only when
// keep_classes is true.
void ResetState(bool keep_classes) {
  State& state = GetState();
  // Handlers and tasks may own objects that call back in when destroyed:
  // they are destroyed after the lock is released.
  std::map<std::string, UrlHandler> schemes;
  std::vector<std::deque<std::function<void()>>> tasks;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.windows.clear();
    state.timers.clear();
    if (!keep_classes) state.classes.clear();
    schemes.swap(state.schemes);
    // The queue objects stay in the map and only their contents are taken out. A thread blocked in
    // GetMessageW or WaitForWork holds its queue's shared_ptr and waits on that queue's condition
    // variable.
    for (auto& entry : state.queues) {
      ThreadQueue& queue = *entry.second;
      queue.posted.clear();
      queue.quit_pending = false;
      queue.quit_code = 0;
      tasks.emplace_back();
      tasks.back().swap(queue.tasks);
    }
    state.fail_register_class = false;
    state.fail_create_window = false;
  }
}

}  // namespace

DWORD CurrentProcessId() { return t_process_id; }
void SetCurrentProcessId(DWORD pid) { t_process_id = pid; }

}  // namespace detail

using namespace detail;

void SetFailRegisterClass(bool fail) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.fail_register_class = fail;
}

void SetFailCreateWindow(bool fail) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.fail_create_window = fail;
}

std::size_t PumpMessages() { return PumpDueMessages(); }

// Pumps at least once, even for a zero duration. WaitForWork then sleeps until work arrives or the
// deadline passes, and one more pump runs after the deadline before returning.
void PumpMessagesFor(std::chrono::milliseconds duration) {
  const Clock::time_point deadline = Clock::now() + duration;
  for (;;) {
    PumpDueMessages();
    if (Clock::now() >= deadline) return;
    WaitForWork(deadline);
  }
}

// Checks done after every pump, so a condition that is already true costs one pump. Waits are
// capped at 2 ms, so with a 10 ms limit and done never true there are about five waits before
// false is returned.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    PumpDueMessages();
    if (done()) return true;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    // The condition may change on another thread without waking this one.
    WaitForWork(std::min(deadline, now + std::chrono::milliseconds(2)));
  }
}

std::size_t WindowCount() {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.windows.size();
}

void Reset() { ResetState(false); }
void ResetKeepingClasses() { ResetState(true); }

// The destructor restores the id that was current at construction, so nested scopes unwind in
// order.
ScopedProcess::ScopedProcess(DWORD pid) : previous_(CurrentProcessId()) { SetCurrentProcessId(pid); }
ScopedProcess::~ScopedProcess() { SetCurrentProcessId(previous_); }

}  // namespace win32_standin
