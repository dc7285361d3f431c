/*
 * Runs the demo from set-up to summary: Run calls SetUp, then each step in a fixed order, and
 * turns the report's summary into the exit status. Every step waits through PumpUntil, whose 10 ms
 * turns dispatch window messages, tick the messenger, print new wire records and let host_ answer
 * the module's requests, so callbacks and host answers all run on this thread. Callbacks append
 * their codes to outcomes_, and AwaitAndJudge compares them with the scenario's expectation for
 * the step.
 */
#include "demo.h"

#include <algorithm>
#include <utility>

#include "kelvo_sdk/kelvo_sdk.h"
#include "kelvo_sdk/kvlink_sdk.h"
#include "kvlink/kvlink_control.h"
#include "messenger_sim/picker.h"
#include "messenger_sim/pump.h"
#include "quorvin_standin/host_control.h"

namespace host_demo {
namespace {

// How long the demo keeps pumping after a step has answered: long enough to
// see a callback that hears twice, short enough not to be noticed.
constexpr auto kSettle = std::chrono::milliseconds(150);

}  // namespace

Demo::Demo(DemoOptions options)
    : options_(std::move(options)), host_(&report_, options_.scenario.host_silent), messenger_(MakeMessenger()) {}

// Stops the client and the library's log from calling back into this object once it is gone;
// client_ is still null when SetUp failed before fetching it.
Demo::~Demo() {
  if (client_) client_->RemoveObserver(this);
  host_control::SetLogObserver(nullptr);
}

int Demo::Run() {
  report_.Heading("kelvo_sdk demo host");
  report_.Note("library:   kelvo_sdk, loaded at start-up as the meeting application loads it");
  report_.Note("messenger: " + messenger_->Description());
  if (!options_.scenario.path.empty()) {
    report_.Note("scenario:  " + options_.scenario.path +
                 (options_.scenario.title.empty() ? "" : " (" + options_.scenario.title + ")"));
  }
  if (!options_.record_path.empty()) report_.Note("recording: " + options_.record_path + " (read it with kvtrace)");
  if (options_.interactive) {
    report_.Note("picker:    each selection opens the messenger's picker window; choose, then OK (Cancel answers " +
                 std::to_string(messenger_sim::kErrorSelectionCancelled) + ")");
  }
  // A failed set-up runs no step but still shuts the messenger down before returning 2.
  if (!SetUp()) {
    messenger_->Shutdown();
    return 2;
  }
  RunSession();
  RunContacts();
  RunPrivileged();
  RunDialTicket();
  RunLinkStart();
  RunLinkLogin();
  RunLinkTicket();
  RunLinkViews();
  const bool all_met = report_.Summary();
  messenger_->Shutdown();
  return all_met ? 0 : 1;
}

bool Demo::SetUp() {
  host_control::SetLogLevel(host_control::kDefaultLogLevel);
  if (options_.verbose) {
    host_control::SetLogObserver([this](const host_control::LogLine& line) {
      report_.Line("log", line.function + ": " + line.message);
    });
  }
  // Installed before any SDK instance is fetched, so requests the library makes from its first
  // call on reach host_.
  host_.Install();
  kvlink_standin::Reset();

  MessengerSetup setup;
  setup.scenario_path = options_.scenario.path;
  setup.record_path = options_.record_path;
  setup.interactive = options_.interactive;
  std::string error;
  if (!messenger_->Prepare(setup, &error)) {
    report_.Note("cannot set up the messenger: " + error);
    return false;
  }
  // Three starting states: not installed (its registration removed, nothing started), down (left
  // stopped so the library must launch it), or started here; only a failed start aborts.
  if (options_.scenario.messenger_not_installed) {
    messenger_->Uninstall();
    report_.Note("the messenger is not installed: opening kelvo://thirdapp?action=selectcontact fails");
  } else if (options_.scenario.messenger_down) {
    report_.Note("the messenger is not running: the library will have to launch it");
  } else if (!messenger_->Start(&error)) {
    report_.Note("cannot start the messenger: " + error);
    return false;
  } else {
    report_.Note("the messenger is running");
  }

  sdk_ = GetKelvoSdkInstance();
  link_ = GetKVLinkSdkInstance();
  client_ = GetClientWrapperInstance();
  client_->AddObserver(this);
  return true;
}

void Demo::FetchSession(const std::string& code, const kvapi::Status& status,
                        const std::function<bool(const std::string&)>&) {
  // The check function passed with the code is not used; the code is masked before printing.
  if (status.error_code == 0) {
    report_.Line("sdk", "key code from the messenger: " + Mask(code));
  } else {
    report_.Code("sdk", "key-code request failed", status.error_code, status.error_message);
  }
}

void Demo::OnKelvoLaunch() {
  report_.Line("sdk", "messenger not running: launched it through kelvo://thirdapp?action=selectcontact");
  report_.Line("sdk", "   (the operation runs again once the messenger announces itself)");
}

void Demo::BeforeStep(StepId step) {
  // Every line tied to this step is applied in the order the scenario holds them; a refused line
  // is reported with the messenger's reply and the step still runs.
  for (const auto& [at, line] : options_.scenario.lines_before) {
    if (at != step) continue;
    std::string reply;
    const bool applied = messenger_->Apply(line, &reply);
    report_.Line("msgr", "scenario: \"" + line + "\"" + (applied ? "" : " REFUSED: " + reply));
  }
}

// done is tested only after the turn's messages, tick and host answers, and once true is not
// tested again; the deadline then moves to at most kSettle away. Example: limit 8000 ms, done at
// 1200 ms, loop ends near 1350 ms; done at 7900 ms keeps the end at 8000 ms.
void Demo::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  auto end = start + limit;
  bool settling = false;
  while (std::chrono::steady_clock::now() < end) {
    messenger_sim::PumpOnce(std::chrono::milliseconds(10));
    messenger_->Tick();
    ShowWire();
    host_.AnswerRequests();
    if (!settling && done()) {
      settling = true;
      end = std::min(end, std::chrono::steady_clock::now() + kSettle);
    }
  }
}

// The launch case is tested first, so with the messenger down Contacts gets 30000 ms even when
// interactive; Privileged gets 600000 ms interactive, else 8000 ms.
std::chrono::milliseconds Demo::StepLimit(StepId step) const {
  using std::chrono::milliseconds;
  // A launched messenger process needs a few seconds under Wine.
  const bool launches = options_.scenario.messenger_down && (step == StepId::kSession || step == StepId::kContacts);
  if (launches) return milliseconds(30000);
  const bool picks = step == StepId::kContacts || step == StepId::kPrivileged || step == StepId::kDialTicket;
  if (picks && options_.interactive) return milliseconds(10 * 60 * 1000);  // a person is choosing
  switch (step) {
    case StepId::kSession:
      return milliseconds(10000);  // covers the 3000 ms session timer and late answers
    case StepId::kContacts:
    case StepId::kPrivileged:
    case StepId::kDialTicket:
      return milliseconds(8000);
    default:
      return milliseconds(3000);
  }
}

void Demo::AwaitAndJudge(StepId step, Outcome& outcome) {
  Expectation expected = ExpectedFor(step, options_.scenario);
  // Answered: pump until as many codes have come as expected. Not answered: done never holds, so
  // the whole 4000 or 1500 ms passes and any stray callback still lands in outcome.
  if (expected.answered) {
    PumpUntil([&] { return outcome.codes.size() >= expected.codes.size(); }, StepLimit(step));
  } else {
    // Nothing should come: wait as long as an answer would take (the
    // session timer fires after 3000 ms).
    PumpUntil([] { return false; }, std::chrono::milliseconds(step == StepId::kSession ? 4000 : 1500));
  }
  // Records produced by the host answers of the last turn, after that turn's ShowWire, are printed
  // before the verdict.
  ShowWire();
  // Cancelling in the picker is the person's choice, not a fault of the step.
  const std::vector<std::int64_t> cancelled = {messenger_sim::kErrorSelectionCancelled};
  // Only an outcome that is exactly the one cancel code is accepted this way; a cancel followed by
  // another code is still judged against the scenario.
  if (options_.interactive && outcome.codes == cancelled) expected.codes = cancelled;
  report_.Verdict(step, outcome, expected);
}

// TakeNewRecords hands over only records not yet taken, so each is printed once.
void Demo::ShowWire() { report_.Wire(messenger_->TakeNewRecords()); }

}  // namespace host_demo
