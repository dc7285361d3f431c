// The messenger as a Simulator in this process, on the in-process window
// system: its windows belong to a process id of their own, and opening a
// "kelvo:" URL starts it on the next pump of the opening thread, as a
// launched messenger comes up a moment later. Ending it drops the whole
// object, as a process's end drops all its state.

#include "messenger_sim/messenger_runner.h"

#include <win32_standin/control.h>

#include "messenger_runner_state.h"

namespace messenger_sim {

void MessengerRunner::State::StartNew() {
  messenger = std::make_unique<Simulator>();
  std::string why;
  if (!setup.record_path.empty()) messenger->Apply("record " + setup.record_path, &why);
  if (!setup.scenario_path.empty()) messenger->LoadScenario(setup.scenario_path, &why);
}

bool MessengerRunner::HasPickerWindows() { return false; }

std::string MessengerRunner::Description() {
  return "messenger simulator in this process (in-process window system)";
}

bool MessengerRunner::RegisterScheme(LaunchTarget target) {
  State* state = state_.get();
  win32_standin::RegisterUrlScheme("kelvo", [state, target](const std::string& url) {
    if (target == LaunchTarget::kNothing) return;
    if (state->messenger != nullptr && state->messenger->started()) {
      state->messenger->Announce();  // a second start asks the running one to announce
      return;
    }
    state->StartNew();
    state->messenger->OnLaunch(url);
  });
  return true;
}

bool MessengerRunner::UnregisterScheme() {
  win32_standin::UnregisterUrlScheme("kelvo");
  return true;
}

bool MessengerRunner::Start() {
  if (IsRunning()) return true;
  state_->StartNew();
  return state_->messenger->Start();
}

bool MessengerRunner::IsRunning() {
  return FindWindowW(L"Norvane.Kelvo.IPC-Kelvo", nullptr) != nullptr || FindWindowW(L"KelvoWindow", L"Kelvo") != nullptr;
}

bool MessengerRunner::Apply(const std::string& line, std::string* reply) {
  if (state_->messenger == nullptr) {
    if (reply != nullptr) *reply = "no messenger";
    return false;
  }
  return state_->messenger->Apply(line, reply);
}

std::string MessengerRunner::Records() {
  return state_->messenger != nullptr ? state_->messenger->recorder().ToJsonLines() : std::string();
}

void MessengerRunner::Tick() {
  if (state_->messenger != nullptr) state_->messenger->FlushDue();
}

bool MessengerRunner::Kill() {
  state_->messenger.reset();
  return true;
}

bool MessengerRunner::End() {
  state_->messenger.reset();
  return true;
}

bool MessengerRunner::EndAny() { return true; }

}  // namespace messenger_sim
