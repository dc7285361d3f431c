// The simulator in this process, on the in-process window system: its
// windows belong to a process id of their own, and opening a "kelvo:" URL
// starts it on the next pump of the opening thread, as a launched messenger
// would come up a moment later.

#include <win32_standin/control.h>

#include "messenger.h"
#include "messenger_sim/simulator.h"

namespace host_demo {
namespace {

class InProcessMessenger : public Messenger {
 public:
  std::string Description() const override {
    return "messenger simulator in this process (in-process window system)";
  }

  bool Prepare(const MessengerSetup& setup, std::string* error) override {
    if (setup.interactive) {
      *error = "picker windows need the Windows build on a display: scripts/demo --wine --interactive";
      return false;
    }
    std::string why;
    if (!setup.record_path.empty() && !simulator_.Apply("record " + setup.record_path, &why)) {
      *error = "cannot record to " + setup.record_path + ": " + why;
      return false;
    }
    for (const auto& line : setup.scenario_lines) {
      if (!simulator_.Apply(line, &why)) {
        *error = "scenario line \"" + line + "\": " + why;
        return false;
      }
    }
    win32_standin::RegisterUrlScheme("kelvo", [this](const std::string& url) { simulator_.OnLaunch(url); });
    return true;
  }

  // A messenger the user started announces nothing: only a launch does.
  bool Start(std::string* error) override {
    const bool started = simulator_.Start();
    if (!started) *error = "the simulator could not create its windows";
    return started;
  }

  bool Quit() override {
    simulator_.Stop();
    return true;
  }

  bool IsRunning() override { return simulator_.started(); }

  bool Apply(const std::string& line, std::string* reply) override { return simulator_.Apply(line, reply); }

  std::vector<std::string> TakeNewRecords() override {
    std::vector<std::string> lines;
    const auto& records = simulator_.recorder().records();
    for (; seen_ < records.size(); ++seen_) lines.push_back(messenger_sim::Recorder::ToJsonLine(records[seen_]));
    return lines;
  }

  void Tick() override { simulator_.FlushDue(); }

  void Shutdown() override {
    win32_standin::UnregisterUrlScheme("kelvo");
    simulator_.Stop();
  }

 private:
  messenger_sim::Simulator simulator_;
  std::size_t seen_ = 0;
};

}  // namespace

std::unique_ptr<Messenger> MakeMessenger() { return std::make_unique<InProcessMessenger>(); }

}  // namespace host_demo
