#pragma once

// The demo host: loads the library as the meeting application does, plays
// the host's part with the stand-ins, and checks every step against what the
// scenario says it should give.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host_side.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger.h"
#include "report.h"
#include "scenario.h"

class KelvoSdk;
namespace base::variant {
class Variant;
}  // namespace base::variant
class KVLinkSdk;

namespace host_demo {

struct DemoOptions {
  DemoScenario scenario;
  std::string record_path;
  bool verbose = false;  // the library's log lines too
  bool interactive = false;  // a person chooses in the messenger's picker windows
};

class Demo : private KVClinetWrapperEvent {
 public:
  explicit Demo(DemoOptions options);
  ~Demo() override;

  // Runs every step; 0 when each gave what it should, 1 otherwise, 2 when
  // the demo could not be set up.
  int Run();

 private:
  // The host's own observer of the messenger client.
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnKelvoLaunch() override;

  bool SetUp();
  void RunSession();
  void RunContacts();
  void RunPrivileged();
  void RunDialTicket();
  void RunLinkStart();
  void RunLinkLogin();
  void RunLinkTicket();
  void RunLinkViews();

  // Applies the scenario's "at" lines for `step`.
  void BeforeStep(StepId step);
  // Pumps the host's messages until `done` or `limit`, then a little more so
  // that late or repeated callbacks are seen too.
  void PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // How long a step may take to answer.
  std::chrono::milliseconds StepLimit(StepId step) const;
  // Pumps for one step that reports through `outcome`, then judges it.
  void AwaitAndJudge(StepId step, Outcome& outcome);
  void ShowWire();
  // Link steps: what the bridge asked of the SDK, and its notifications.
  void ShowLinkCalls();
  void CollectLinkNotices(StepId step);
  void AwaitLink(StepId step);
  // Posts a view-model notification as the host framework would.
  void Notify(int id, const std::string& shown, const base::variant::Variant& data);

  DemoOptions options_;
  Report report_;
  HostSide host_;
  std::unique_ptr<Messenger> messenger_;
  KelvoSdk* sdk_ = nullptr;
  KVLinkSdk* link_ = nullptr;
  std::shared_ptr<KVClinetWrapper> client_;
  // Filled by the callbacks, which may run again after their step.
  std::map<StepId, Outcome> outcomes_;
};

}  // namespace host_demo
