// The simulated messenger behind a plain C interface (sim_peer.h), so that a
// host written in another language can script its peer through its own
// foreign-function interface. One messenger a user starts and one that a
// "kelvo:" URL launches, as MessengerRunner runs it; nothing here may throw
// into the caller.

#include "messenger_sim/sim_peer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "messenger_sim/auth_service.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/picker.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/window_system.h"
#include "win32_standin/control.h"

namespace {

using messenger_sim::MessengerRunner;
using messenger_sim::PickDone;
using messenger_sim::PickRequest;
using messenger_sim::PickResult;
using messenger_sim::Simulator;

// Process-wide state of the C interface: the simulator a user starts, the runner that owns the
// "kelvo" scheme and its launched messenger, and the queue and thread timer that answer cancelled
// selections.
struct Peer {
  std::unique_ptr<Simulator> started;     // the one a user started
  std::unique_ptr<MessengerRunner> launcher;  // the one "kelvo:" launches
  int cancels_left = 0;
  // A picker answers from the message loop, never inside the request.
  std::deque<PickDone> cancelled;
  // Id of the pending thread timer, 0 when none is set; while one is pending, further cancels join
  // its firing instead of setting another.
  UINT_PTR timer = 0;
};

Peer& ThePeer() {
  // Every function reaches the state through this reference, and reset clears the members rather
  // than replacing the object.
  static Peer* peer = new Peer;  // outlives every static the library tears down
  return *peer;
}

// Turns any exception from `body` into `failed`, which must be of the body's return type; the void
// entry points return 0 from their lambdas only to fit this.
template <typename Body>
auto Guarded(Body body, decltype(body()) failed) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return failed;
  }
}

// Writes at most out_size - 1 bytes plus a NUL but returns the full length, so a caller can spot a
// cut: 10 characters into out_size 4 write 3 and a NUL and return 10. A null `out` or out_size <=
// 0 writes nothing and still returns the length, so a caller can ask for the size first.
int32_t CopyOut(const std::string& text, char* out, int32_t out_size) {
  if (out != nullptr && out_size > 0) {
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(out_size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<int32_t>(text.size());
}

// Only the user-started simulator counts, and only while its windows are up; a launched messenger
// is reached through the runner.
Simulator* Running() {
  Peer& peer = ThePeer();
  return peer.started != nullptr && peer.started->started() ? peer.started.get() : nullptr;
}

// Kills the timer at once, since it would otherwise fire every millisecond, and clears the id so
// the next cancel sets a new one.
void CALLBACK AnswerCancelled(HWND, UINT, UINT_PTR id, DWORD) {
  Peer& peer = ThePeer();
  KillTimer(nullptr, id);
  peer.timer = 0;
  // Each may send an answer whose callback schedules more: take them first.
  std::deque<PickDone> due;
  due.swap(peer.cancelled);
  PickResult result;
  result.cancelled = true;
  for (PickDone& done : due) done(result);
}

// Never answers inside the request: the callback waits in the queue, and cancels queued before the
// timer fires are answered together.
void CancellingPicker(const PickRequest&, PickDone done) {
  Peer& peer = ThePeer();
  peer.cancelled.push_back(std::move(done));
  if (peer.timer == 0) peer.timer = SetTimer(nullptr, 0, 1, &AnswerCancelled);
}

// Counts down the cancelled picks and takes the picker away after the last.
void CancelThenAnswer(const PickRequest& request, PickDone done) {
  Peer& peer = ThePeer();
  CancellingPicker(request, std::move(done));
  // With count 2, the first selection leaves 1 and the second leaves 0 and removes the picker, so
  // the third is answered at once.
  if (--peer.cancels_left <= 0 && peer.started != nullptr) peer.started->set_picker(messenger_sim::Picker());
}

}  // namespace

extern "C" {

// The timer id is only forgotten, because ResetWindowSystem removes every timer; the runner is
// destroyed first, which by its declaration ends its messenger and removes the scheme.
void kelvo_sim_peer_reset(void) {
  Guarded(
      [] {
        Peer& peer = ThePeer();
        peer.started.reset();
        peer.launcher.reset();
        peer.cancelled.clear();
        peer.timer = 0;
        peer.cancels_left = 0;
        messenger_sim::ResetWindowSystem();
        return 0;
      },
      0);
}

int kelvo_sim_peer_start(void) {
  return Guarded(
      [] {
        Peer& peer = ThePeer();
        // Reuses a simulator made by cancel_next_picks, so its picker stays set.
        if (peer.started == nullptr) peer.started = std::make_unique<Simulator>();
        return peer.started->Start() ? 1 : 0;
      },
      0);
}

void kelvo_sim_peer_stop(void) {
  Guarded(
      [] {
        if (Simulator* sim = Running()) sim->Stop();
        return 0;
      },
      0);
}

int kelvo_sim_peer_running(void) {
  return Guarded([] { return MessengerRunner::IsRunning() ? 1 : 0; }, 0);
}

int kelvo_sim_peer_apply(const char* line, char* reply, int32_t reply_size) {
  // A null line is refused before any state is touched.
  if (line == nullptr) return 0;
  return Guarded(
      [&] {
        Peer& peer = ThePeer();
        std::string answer;
        bool applied = false;
        if (Simulator* sim = Running()) {
          applied = sim->Apply(line, &answer);
        } else if (peer.launcher != nullptr) {
          applied = peer.launcher->Apply(line, &answer);
        } else {
          answer = "no messenger";
        }
        CopyOut(answer, reply, reply_size);
        return applied ? 1 : 0;
      },
      0);
}

int kelvo_sim_peer_register_scheme(int launch) {
  return Guarded(
      [&] {
        Peer& peer = ThePeer();
        // Created once with the default setup and kept until reset.
        if (peer.launcher == nullptr) peer.launcher = std::make_unique<MessengerRunner>();
        using messenger_sim::LaunchTarget;
        const LaunchTarget target = launch != 0 ? LaunchTarget::kMessenger : LaunchTarget::kNothing;
        return peer.launcher->RegisterScheme(target) ? 1 : 0;
      },
      0);
}

void kelvo_sim_peer_unregister_scheme(void) {
  Guarded([] { return MessengerRunner::UnregisterScheme() ? 1 : 0; }, 0);
}

void kelvo_sim_peer_cancel_next_picks(int32_t count) {
  Guarded(
      [&] {
        Peer& peer = ThePeer();
        peer.cancels_left = count;
        // Creates the simulator without starting it; start later brings its windows up with this
        // picker in place.
        if (peer.started == nullptr) peer.started = std::make_unique<Simulator>();
        // A count of zero or below removes the picker.
        peer.started->set_picker(count > 0 ? messenger_sim::Picker(&CancelThenAnswer) : messenger_sim::Picker());
        return 0;
      },
      0);
}

int32_t kelvo_sim_peer_requests_received(void) {
  // Reports 0 when no user-started simulator is running, also when a launched messenger is.
  return Guarded([] { return Running() ? static_cast<int32_t>(Running()->requests_received()) : 0; }, 0);
}

int32_t kelvo_sim_peer_held_count(void) {
  return Guarded([] { return Running() ? static_cast<int32_t>(Running()->held_count()) : 0; }, 0);
}

int32_t kelvo_sim_peer_window_count(void) {
  // -1 here sets a failure apart from a count of zero windows.
  return Guarded([] { return static_cast<int32_t>(win32_standin::WindowCount()); }, -1);
}

int32_t kelvo_sim_peer_key_code_for(const char* app_id, const char* login_id, char* out, int32_t out_size) {
  // -1 for a null input; otherwise the full length, as CopyOut returns it.
  if (app_id == nullptr || login_id == nullptr) return -1;
  return Guarded(
      [&] { return CopyOut(messenger_sim::AuthService::KeyCodeFor(app_id, login_id), out, out_size); }, -1);
}

int32_t kelvo_sim_peer_session_key_for(const char* key_code, char* out, int32_t out_size) {
  if (key_code == nullptr) return -1;
  return Guarded([&] { return CopyOut(messenger_sim::AuthService::SessionKeyFor(key_code), out, out_size); }, -1);
}

void kelvo_sim_peer_pump_for(int32_t milliseconds) {
  Guarded(
      [&] {
        // A negative duration pumps for zero milliseconds.
        messenger_sim::PumpFor(std::chrono::milliseconds(std::max<int32_t>(milliseconds, 0)));
        return 0;
      },
      0);
}

}  // extern "C"
