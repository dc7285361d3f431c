#pragma once

// Making "kelvo:" URLs open something, so that the client's launch path can
// be seen. In-process window system: the URL reaches the simulator, which
// starts (and announces only if told to). Windows: the scheme is registered
// to a stub that exits at once, so ShellExecuteA succeeds without starting
// a messenger; the test starts and announces the simulator itself.

namespace messenger_sim {
class Simulator;
}

namespace client_test {

void ArmLaunch(messenger_sim::Simulator* simulator);
// Opening a "kelvo:" URL fails afterwards.
void DisarmLaunch();

// Arms for the life of the object.
class ScopedLaunch {
 public:
  explicit ScopedLaunch(messenger_sim::Simulator* simulator) { ArmLaunch(simulator); }
  ~ScopedLaunch() { DisarmLaunch(); }
  ScopedLaunch(const ScopedLaunch&) = delete;
  ScopedLaunch& operator=(const ScopedLaunch&) = delete;
};

}  // namespace client_test
