// The messenger the demo talks to, run by the peer toolkit: in this process
// on the in-process window system, or messenger_sim.exe under Windows.

#include "messenger.h"

#include <sstream>

#include "messenger_sim/control_client.h"
#include "messenger_sim/messenger_runner.h"

namespace host_demo {
namespace {

using messenger_sim::MessengerRunner;

class RunMessenger : public Messenger {
 public:
  std::string Description() const override { return MessengerRunner::Description(); }

  bool Prepare(const MessengerSetup& setup, std::string* error) override {
    // A messenger left from an earlier run would answer in our place.
    if (MessengerRunner::IsRunning() && !MessengerRunner::EndAny()) {
      *error = "a messenger from an earlier run does not quit";
      return false;
    }
    if (setup.interactive && !MessengerRunner::HasPickerWindows()) {
      *error = "picker windows need the Windows build on a display: scripts/demo --wine --interactive";
      return false;
    }
    messenger_sim::MessengerSetup run;
    run.scenario_path = setup.scenario_path;
    run.record_path = setup.record_path;
    run.interactive = setup.interactive;
    // A person choosing in the picker takes longer than the demo's own steps.
    if (setup.interactive) run.lifetime = std::chrono::seconds(1800);
    runner_ = std::make_unique<MessengerRunner>(run);
    if (!runner_->RegisterScheme()) {
      *error = "cannot register the \"kelvo\" URL scheme";
      return false;
    }
    return true;
  }

  // A messenger the user started announces nothing: only a launch does.
  bool Start(std::string* error) override {
    const bool started = runner_->Start();
    if (!started) *error = "the messenger did not come up";
    return started;
  }

  bool Quit() override { return runner_->End() && !MessengerRunner::IsRunning(); }

  bool IsRunning() override { return MessengerRunner::IsRunning(); }

  bool Apply(const std::string& line, std::string* reply) override { return runner_->Apply(line, reply); }

  std::vector<std::string> TakeNewRecords() override {
    std::vector<std::string> fresh;
    HWND messenger = messenger_sim::ControlClient::FindSimulator();
    if (messenger == nullptr) return fresh;
    // A new messenger starts a new recording.
    if (messenger != recorded_window_) seen_ = 0;
    recorded_window_ = messenger;
    std::istringstream lines(runner_->Records());
    std::size_t index = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      if (index++ >= seen_) fresh.push_back(line);
    }
    seen_ = index;
    return fresh;
  }

  void Tick() override { runner_->Tick(); }

  void Shutdown() override { runner_.reset(); }

  void Uninstall() override {
    runner_->End();
    MessengerRunner::UnregisterScheme();
  }

 private:
  std::unique_ptr<MessengerRunner> runner_;
  HWND recorded_window_ = nullptr;
  std::size_t seen_ = 0;
};

}  // namespace

std::unique_ptr<Messenger> MakeMessenger() { return std::make_unique<RunMessenger>(); }

}  // namespace host_demo
