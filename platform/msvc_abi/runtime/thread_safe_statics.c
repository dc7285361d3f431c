/* Thread-safe initialisation of function-local statics, the protocol the
   compiler emits for this ABI: a guard below the thread's epoch is done;
   otherwise the header claims it (-1) or waits for the thread that has. */
#include <limits.h>
#include <windows.h>

enum { kUninitialized = 0, kBeingInitialized = -1 };

int _Init_global_epoch = INT_MIN;
__declspec(thread) int _Init_thread_epoch = INT_MIN;

static SRWLOCK guard_lock = SRWLOCK_INIT;
static CONDITION_VARIABLE guard_done = CONDITION_VARIABLE_INIT;

void __cdecl _Init_thread_header(int* guard) {
  AcquireSRWLockExclusive(&guard_lock);
  if (*guard == kUninitialized) {
    *guard = kBeingInitialized;
  } else {
    while (*guard == kBeingInitialized) {
      SleepConditionVariableSRW(&guard_done, &guard_lock, INFINITE, 0);
      /* The initialising thread threw: claim it anew. */
      if (*guard == kUninitialized) {
        *guard = kBeingInitialized;
        ReleaseSRWLockExclusive(&guard_lock);
        return;
      }
    }
    _Init_thread_epoch = _Init_global_epoch;
  }
  ReleaseSRWLockExclusive(&guard_lock);
}

void __cdecl _Init_thread_footer(int* guard) {
  AcquireSRWLockExclusive(&guard_lock);
  ++_Init_global_epoch;
  *guard = _Init_global_epoch;
  _Init_thread_epoch = _Init_global_epoch;
  ReleaseSRWLockExclusive(&guard_lock);
  WakeAllConditionVariable(&guard_done);
}

void __cdecl _Init_thread_abort(int* guard) {
  AcquireSRWLockExclusive(&guard_lock);
  *guard = kUninitialized;
  ReleaseSRWLockExclusive(&guard_lock);
  WakeAllConditionVariable(&guard_done);
}
