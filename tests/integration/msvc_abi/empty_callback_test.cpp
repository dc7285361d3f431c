// Empty callbacks at every face, in the MSVC ABI under Wine, where calling
// an empty std::function ends the process (Wine's msvcp140 aborts in
// _Xbad_function_call). Whether the operation reports at once (no session
// key, no ticket) or later (the messenger's reply, the link SDK's result),
// an empty callback counts as none: the operation is made, nothing is
// called, nothing is thrown to the caller.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_sdk.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "kelvo_sdk/kvlink_sdk.h"
#include "kvlink/kvlink_control.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace {

using messenger_sim::PumpUntil;

// Should an empty callback be called after all, the runtime's stub raises
// an exception nothing handles: fail at once and say so, rather than wait
// for Wine's debugger.
LONG WINAPI ReportUnhandled(EXCEPTION_POINTERS* exception) {
  std::fprintf(stderr, "unhandled exception 0x%08lx (0x80000100: an empty std::function was called)\n",
               static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
  std::fflush(stderr);
  ExitProcess(3);
}
const bool kReportSet = (SetUnhandledExceptionFilter(&ReportUnhandled), true);

class KeyCodeObserver : public KVClinetWrapperEvent {
 public:
  void FetchSession(const std::string& code, const kvapi::Status&, const std::function<bool(const std::string&)>&) override {
    key_code = code;
  }
  void OnKelvoLaunch() override {}
  std::string key_code;
};

// Each of the wrapper's three selections with an empty callback.
void SelectWithEmptyCallbacks(KVClinetWrapper& wrapper) {
  kvapi::KVKSelectPrivilegedContactReq privileged;
  privileged.login_open_userid = "ou-alice";
  kvapi::KVKSelectUserDialTicketReq dial;
  dial.login_open_userid = "ou-alice";
  EXPECT_NO_THROW(wrapper.SelectContact(kvapi::Config(), {}));
  EXPECT_NO_THROW(wrapper.KVKSelectPrivilegedContact(privileged, {}));
  EXPECT_NO_THROW(wrapper.KVKSelectUserDialTicketReq(dial, {}));
}

class EmptyCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    host_control::Reset();
    nrtimer_control::Reset();
    kvlink_standin::Reset();
  }
};

TEST_F(EmptyCallbacks, WrapperReportingAtOnceWithoutASessionKey) {
  std::shared_ptr<KVClinetWrapper> wrapper = GetClientWrapperInstance();
  SelectWithEmptyCallbacks(*wrapper);
}

TEST_F(EmptyCallbacks, WrapperWhenTheMessengerAnswers) {
  messenger_sim::Simulator simulator;
  ASSERT_TRUE(simulator.Start());
  std::shared_ptr<KVClinetWrapper> wrapper = GetClientWrapperInstance();
  KeyCodeObserver observer;
  wrapper->AddObserver(&observer);
  kvapi::Config config;
  config.appid = "app-empty";
  config.open_userid = "ou-alice";
  wrapper->Init(config);
  ASSERT_TRUE(PumpUntil([&] { return !observer.key_code.empty(); }));
  wrapper->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(observer.key_code));
  const std::size_t before = simulator.requests_received();

  SelectWithEmptyCallbacks(*wrapper);
  EXPECT_TRUE(PumpUntil([&] { return simulator.requests_received() >= before + 3; }))
      << "each selection is still made";
  wrapper->RemoveObserver(&observer);
}

TEST_F(EmptyCallbacks, KelvoSdkSessionAndSelections) {
  KelvoSdk* sdk = GetKelvoSdkInstance();
  EXPECT_NO_THROW(sdk->PrepareSession(nullptr));
  EXPECT_NO_THROW(sdk->PrepareSession(std::make_unique<KelvoSdk::SessionCallback>()));
  EXPECT_NO_THROW(sdk->SelectContact({}));
  EXPECT_NO_THROW(sdk->SelectPrivilegedContant({"ou-bob"}, {}, 0));
  EXPECT_NO_THROW(sdk->SelectUserDialTicket(kvapi::KVKSelectUserDialTicketReq(), {}));
}

TEST_F(EmptyCallbacks, LinkBridgeRequestsAndResults) {
  KVLinkSdk* link = GetKVLinkSdkInstance();
  // Without a ticket the views request answers at once.
  EXPECT_NO_THROW(link->GetUserInfoViews(0, 1, 2, 0, 0, new KVLinkSdk::UserInfoViewsCallback()));
  EXPECT_NO_THROW(link->GetUserInfoViews(0, 1, 2, 0, 0, nullptr));

  EXPECT_NO_THROW(link->GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback()));
  EXPECT_NO_THROW(kvlink_standin::DeliverGetWindow(0, "", 5));
  EXPECT_NO_THROW(link->GetDocCode(1, 2, 3, new KVLinkSdk::GetDocCodeCallback()));
  EXPECT_NO_THROW(kvlink_standin::DeliverDocCode(1, 2, 3, 4));

  base::variant::Variant ticket(base::variant::VariantType::kMap);
  ticket["ticket"] = base::variant::Variant("ticket-empty");
  host_control::PostLinkEvent(3, &ticket);
  EXPECT_NO_THROW(link->GetUserInfoViews(0, 1, 2, 0, 0, new KVLinkSdk::UserInfoViewsCallback()));
  ASSERT_EQ(kvlink_standin::UserInfoViewsRequestCount(), 1u) << "the request still reaches the SDK";
  EXPECT_NO_THROW(kvlink_standin::DeliverUserInfoViews(0, 0, "ok", 1, 2));
}

}  // namespace
