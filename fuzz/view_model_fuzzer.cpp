// The host bridge module driven by the host's view-model notifications
// (560400 to 560403) carrying arbitrary maps, interleaved with the host's
// calls, its answers to the module's requests, the session timer and log
// level changes, against the simulated messenger in this process. Checked:
// no selection callback runs twice, no secret (session key, key code)
// reaches the log in the clear, and the module can be torn down at any
// point, with or without a view model.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>


#include "kelvo_sdk/host_bridge/host_ids.h"
#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"
#include "support/fuzz_check.h"
#include "support/variant_from_bytes.h"

namespace {

namespace ids = kelvo::host_ids;
using base::variant::Variant;

// The keys the module reads, and the two of them whose string values count as secrets.
const fuzz::VariantShape kShape{
    {"kelvo_appid", "kelvo_open_userid", "kelvo_session_key_desktop", "timestamp", "noncestr", "signature",
     "session_key"},
    {"kelvo_session_key_desktop", "session_key"}};

// The messenger, started once for the process and never stopped; a launch
// would succeed, but it is already up.
messenger_sim::Simulator& Messenger() {
  // Built on the first call only. Neither object is ever deleted, so both outlive every run.
  static messenger_sim::Simulator* simulator = [] {
    auto* s = new messenger_sim::Simulator();
    s->Start();
    static messenger_sim::MessengerRunner* launcher = new messenger_sim::MessengerRunner();
    launcher->RegisterScheme(messenger_sim::LaunchTarget::kNothing);
    return s;
  }();
  return *simulator;
}

// The counter is shared, so every copy of the capturing lambda adds to one count, and a second
// call from any copy fails.
struct Once {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  void Called() const { FUZZ_CHECK(++*calls == 1, "a selection callback ran twice"); }
};

class Run {
 public:
  // The first two bytes choose view-model presence (seven in eight) and the answer mode. Both are
  // set before the instance exists, so its construction already sees them.
  explicit Run(fuzz::ByteReader& input) : input_(input) {
    host_control::SetViewModelPresent(input.Byte() % 8 != 0);
    answer_mode_ = input.Byte() % 3;
    host_control::SetHandleObserver([this](int code, const Variant* data) { OnHostRequest(code, data); });
    instance_ = std::make_unique<KelvoSDKInstance>();
  }

  // The observer goes first, so no answer is posted during teardown. The log check runs last, so
  // it also covers lines logged while the instance is destroyed.
  ~Run() {
    host_control::SetHandleObserver(nullptr);
    instance_.reset();
    nrtimer_control::Reset();
    fuzz::CheckLogsHoldNoSecret(secrets_);
  }

  void Step() {
    const std::uint8_t action = input_.Byte();
    switch (action % 18) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const Variant data = fuzz::VariantFromBytes(input_, kShape);
        // Here action % 4 equals the case number, so each of the four ids from kAppIdNotify is
        // hit. One time in eight the data is null.
        host_control::PostViewModelNotify(ids::kAppIdNotify + action % 4, input_.Byte() % 8 == 0 ? nullptr : &data);
        break;
      }
      case 4: {
        // A well-formed identity, so that the handshake gets somewhere.
        Variant app(base::variant::VariantType::kMap);
        app["kelvo_appid"] = Variant("app-fuzz");
        host_control::PostViewModelNotify(ids::kAppIdNotify, &app);
        Variant user(base::variant::VariantType::kMap);
        user["kelvo_open_userid"] = Variant(input_.Bool() ? "ou-alice" : "ou-nobody");
        host_control::PostViewModelNotify(ids::kUserNotify, &user);
        Variant signature(base::variant::VariantType::kMap);
        signature["timestamp"] = Variant(1700000000);
        host_control::PostViewModelNotify(ids::kSignatureNotify, &signature);
        break;
      }
      case 5: {
        // Two separate bytes decide between an empty callback and no callback at all.
        const bool empty = input_.Byte() % 8 == 0;
        auto callback = std::make_unique<KelvoSDKInstance::SessionCallback>();
        if (!empty) *callback = [](int, std::string) {};
        instance_->PrepareSession(input_.Byte() % 8 == 0 ? nullptr : std::move(callback));
        break;
      }
      case 6: {
        Once once;
        instance_->SelectContact(
            [once](kvapi::Status, const std::vector<kvapi::ContactNode>&) { once.Called(); });
        break;
      }
      case 7: {
        Once once;
        // Builds 0 to 3 copies of one and the same string.
        std::vector<std::string> ids(input_.Byte() % 4, fuzz::CleanString(input_, 8));
        instance_->SelectPrivilegedContant(
            ids, [once](kvapi::KVKSelectPrivilegedContactResp&) { once.Called(); }, input_.Int64());
        break;
      }
      case 8: {
        Once once;
        kvapi::KVKSelectUserDialTicketReq request;
        request.meeting_id = fuzz::CleanString(input_, 8);
        instance_->SelectUserDialTicket(request, [once](kvapi::KVKSelectUserDialTicketResp&) { once.Called(); });
        break;
      }
      case 9: {
        // Empty callbacks: the selection is made, nobody hears of it.
        instance_->SelectContact({});
        instance_->SelectPrivilegedContant({}, {}, 0);
        instance_->SelectUserDialTicket({}, {});
        break;
      }
      case 10: {
        // Every key carries the marker, so any log line that shows it in the clear fails the
        // check.
        const std::string key = fuzz::kSecretMarker + fuzz::CleanString(input_, 32);
        instance_->SetSessionKey(key);
        break;
      }
      case 11:
        instance_->OnTimer(input_.Byte() % 3);
        break;
      case 12:
        // Moves the manual clock by 0 to 12750 (255 * 50).
        nrtimer_control::Advance(input_.Byte() * 50u);
        break;
      case 13:
        host_control::SetLogLevel(input_.Byte() % 8);
        break;
      case 14:
        instance_->CreateChatWithMsg(static_cast<std::intptr_t>(input_.Int64()), 0);
        instance_->OpenExistedChatWithMsg(0, static_cast<std::intptr_t>(input_.Int64()));
        break;
      case 15: {
        static const char* const kScript[] = {"next 1 envelope-error 40001 busy", "next 1 content-error 5 no",
                                              "next 1 undecryptable", "next 1 duplicate", "next 1 no-answer",
                                              "next 1 late"};
        // The byte chooses one of the six misbehaviours for the simulated messenger's next answer.
        Messenger().Apply(kScript[input_.Byte() % 6], nullptr);
        break;
      }
      case 16:
        Messenger().FlushHeld();
        break;
      default:
        messenger_sim::PumpPending();
        break;
    }
    // Checking after every step stops the run at the step that leaked.
    fuzz::CheckLogsHoldNoSecret(secrets_);
  }

 private:
  // The host's side of requests 1 (exchange a key code) and 2 (supply a key).
  void OnHostRequest(int code, const Variant* data) {
    // A key code counts as a secret even when no answer follows.
    if (code == ids::kAuthCodeRequest && data != nullptr) secrets_.push_back(data->GetString("auth_code"));
    // Mode 0 never answers, so requests stay pending. Answering posts a notification that can set
    // off another request, so depth_ caps the nesting at three levels.
    if (answer_mode_ == 0 || depth_ > 2) return;
    ++depth_;
    Variant answer(base::variant::VariantType::kMap);
    if (answer_mode_ == 1 && code == ids::kAuthCodeRequest && data != nullptr) {
      // Mode 1 answers a key-code request with the session key that AuthService::SessionKeyFor
      // derives, and records that key as a secret. Every other case answers with a fuzzed map.
      const std::string key = messenger_sim::AuthService::SessionKeyFor(data->GetString("auth_code"));
      secrets_.push_back(key);
      answer["session_key"] = Variant(key);
    } else {
      answer = fuzz::VariantFromBytes(input_, kShape);
    }
    host_control::PostViewModelNotify(ids::kSessionKeyNotify, &answer);
    --depth_;
  }

  fuzz::ByteReader& input_;
  int answer_mode_ = 0;
  int depth_ = 0;
  std::vector<std::string> secrets_;
  std::unique_ptr<KelvoSDKInstance> instance_;
};

}  // namespace

// The messenger is started once; host state and the log are reset and the level set to 6 before
// each input, and the clock is manual, so runs do not depend on wall time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Messenger();
  host_control::Reset();
  host_control::SetLogLevel(6);
  nrtimer_control::UseManualClock(true);
  fuzz::ByteReader input(data, size);
  {
    Run run(input);
    // At most 48 steps. Run's scope closes before the cleanup below, so teardown and its log check
    // happen first.
    for (int step = 0; step < 48 && !input.empty(); ++step) run.Step();
  }
  // Releases held envelopes before the script and recorder are cleared, so the next input starts
  // with nothing pending.
  Messenger().FlushHeld();
  Messenger().script().Clear();
  Messenger().recorder().Clear();  // it keeps every envelope otherwise
  host_control::Reset();
  return 0;
}
