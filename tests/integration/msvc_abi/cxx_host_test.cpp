// An MSVC-built host of kelvo_sdk.dll, under Wine against messenger_sim.exe:
// the session through KelvoSdk, the three selections through
// KVClinetWrapper and the link bridge, with std::string, std::function,
// std::shared_ptr and std::vector crossing the boundary both ways. The
// library's instances are process-wide, so ctest runs each messenger path
// (launched through the "kelvo" scheme, or already running) in a process of
// its own.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "kelvo_sdk/kelvo_sdk.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "kelvo_sdk/kvlink_sdk.h"
#include "kvlink/kvlink_control.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/contact_directory.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace {

using base::variant::Variant;
using base::variant::VariantType;
using messenger_sim::PumpUntil;

// The expected key code is derived from this app id and user id. kLaunchedCode is the first code
// the session callback hears when the messenger had to be launched through the scheme, before the
// final 0.
constexpr char kAppId[] = "app-msvc";
constexpr char kOpenUserId[] = "ou-alice";
constexpr int kLaunchedCode = 48004;

// Builds a map Variant from the name and value pairs and posts it as a notification on the given
// view-model id, playing the host's side.
void Post(int id, std::initializer_list<std::pair<const char*, Variant>> members) {
  Variant data(VariantType::kMap);
  for (const auto& member : members) data[member.first] = member.second;
  host_control::PostViewModelNotify(id, &data);
}

// The host's own observer: the library calls into it with a std::function
// of its own making, which the host calls back across the boundary.
class HostObserver : public KVClinetWrapperEvent {
 public:
  // Every code and status is recorded. The check function is the library's own std::function,
  // called here from the host with the session's user and with another user.
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override {
    key_codes.push_back(code);
    statuses.push_back(status.error_code);
    if (check) {
      checked_own_user = check(kOpenUserId);
      checked_other_user = check("ou-mallory");
    }
  }
  void OnKelvoLaunch() override { ++launches; }

  std::vector<std::string> key_codes;
  std::vector<std::int64_t> statuses;
  bool checked_own_user = false;
  // This starts true so that the later EXPECT_FALSE passes only if check really ran and rejected
  // the other user. checked_own_user likewise starts false.
  bool checked_other_user = true;
  int launches = 0;
};

// Returns the directory's contact ids in its order, which is the answer expected from
// SelectContact.
std::vector<std::string> ContactIds() {
  const messenger_sim::ContactDirectory directory;
  std::vector<std::string> ids;
  for (const auto& contact : directory.contacts()) ids.push_back(contact.id);
  return ids;
}

class CxxHost : public ::testing::Test {
 protected:
  // EndAny refuses to start while a messenger from an earlier test is up, and RegisterScheme lets
  // the library launch the messenger through the "kelvo" scheme.
  void SetUp() override {
    host_control::Reset();
    nrtimer_control::Reset();
    kvlink_standin::Reset();
    ASSERT_TRUE(messenger_sim::MessengerRunner::EndAny()) << "a messenger of an earlier test is still up";
    ASSERT_TRUE(runner_.RegisterScheme());
  }
  void TearDown() override { EXPECT_TRUE(runner_.End()); }

  // The session through KelvoSdk, as the meeting application runs it: its
  // identity through view model 99, PrepareSession, and the key code
  // exchanged with its own service when the module asks (Handle 1).
  void RunSession(bool launched) {
    // When the module calls Handle with code 1 and an auth_code, the session key derived from it
    // is posted on 560403, in place of the host's exchange with its service.
    host_control::SetHandleObserver([](int code, const Variant* data) {
      if (code != 1 || !data) return;
      const std::string key = messenger_sim::AuthService::SessionKeyFor(data->GetCStr("auth_code"));
      Post(560403, {{"session_key", Variant(key)}});
    });
    std::shared_ptr<KVClinetWrapper> wrapper = GetClientWrapperInstance();
    wrapper->AddObserver(&observer_);

    KelvoSdk* sdk = GetKelvoSdkInstance();
    ASSERT_EQ(sdk, GetKelvoSdkInstance());
    sdk->PrepareSession(nullptr);  // the module starts and subscribes to view model 99
    // The order matters: the app id goes on 560400, the user on 560401, then PrepareSession with a
    // callback, and only then the timestamp, nonce and signature on 560402.
    Post(560400, {{"kelvo_appid", Variant(kAppId)}});
    Post(560401, {{"kelvo_open_userid", Variant(kOpenUserId)}});
    std::vector<int> codes;
    std::vector<std::string> messages;
    sdk->PrepareSession(std::make_unique<KelvoSdk::SessionCallback>([&](int code, std::string message) {
      codes.push_back(code);
      messages.push_back(std::move(message));
    }));
    Post(560402, {{"timestamp", Variant(1700000000)}, {"noncestr", Variant("n-msvc")}, {"signature", Variant("s")}});
    // Messages are pumped for up to 20 seconds until the last code heard is 0. On the launched
    // path kLaunchedCode arrives first.
    ASSERT_TRUE(PumpUntil([&] { return !codes.empty() && codes.back() == 0; }, std::chrono::seconds(20)))
        << "no session; codes heard: " << ::testing::PrintToString(codes);

    // Launched gives {48004, 0} and one OnKelvoLaunch. Already running gives just {0} and no
    // launch.
    const std::vector<int> expected = launched ? std::vector<int>{kLaunchedCode, 0} : std::vector<int>{0};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(observer_.launches, launched ? 1 : 0);
    ASSERT_FALSE(observer_.key_codes.empty());
    EXPECT_EQ(observer_.key_codes.back(), messenger_sim::AuthService::KeyCodeFor(kAppId, kOpenUserId));
    EXPECT_EQ(observer_.statuses.back(), 0);
    EXPECT_TRUE(observer_.checked_own_user);
    EXPECT_FALSE(observer_.checked_other_user);
  }

  // The three selections through the messenger client itself.
  void RunSelections() {
    std::shared_ptr<KVClinetWrapper> wrapper = GetClientWrapperInstance();
    std::shared_ptr<KVClinetWrapper> same = KVClinetWrapper::SharedInstance();
    ASSERT_EQ(wrapper.get(), same.get());
    // At least three references exist: wrapper, same, and at least one more held by the library.
    EXPECT_GE(wrapper.use_count(), 3) << "the library keeps a reference of its own";
    const std::vector<std::string> open_ids = messenger_sim::ContactDirectory().OpenUserIds();

    bool contacts_answered = false;
    kvapi::Status contacts_status;
    std::vector<std::string> contact_ids;
    wrapper->SelectContact(kvapi::Config(), [&](kvapi::Status status, const std::vector<kvapi::ContactNode>& nodes) {
      contacts_answered = true;
      contacts_status = status;
      for (const auto& node : nodes) contact_ids.push_back(node.id);
    });
    ASSERT_TRUE(PumpUntil([&] { return contacts_answered; }));
    EXPECT_EQ(contacts_status.error_code, 0) << contacts_status.error_message;
    EXPECT_EQ(contact_ids, ContactIds());

    // A host callback that throws: the library catches it in its own frame
    // (one runtime's exception, another module's handler) and goes on.
    bool threw = false;
    // The callback is registered and then messages are pumped until it has run.
    EXPECT_NO_THROW({
      wrapper->SelectContact(kvapi::Config(), [&](kvapi::Status, const std::vector<kvapi::ContactNode>&) {
        threw = true;
        throw std::runtime_error("host fault");
      });
      PumpUntil([&] { return threw; });
    });
    // A true value here shows that the throwing callback did run, so the absence of any escaped
    // exception means the library caught it.
    EXPECT_TRUE(threw);

    // The privileged request is for the logged-in user with one preselected id. The answer must
    // list the directory's open user ids and carry a non-empty ticket.
    kvapi::KVKSelectPrivilegedContactReq privileged;
    privileged.login_open_userid = kOpenUserId;
    privileged.selected_open_user_ids = {"ou-bob"};
    std::vector<kvapi::KVKSelectPrivilegedContactResp> privileged_answers;
    wrapper->KVKSelectPrivilegedContact(privileged, [&](kvapi::KVKSelectPrivilegedContactResp& response) {
      privileged_answers.push_back(response);
    });
    ASSERT_TRUE(PumpUntil([&] { return !privileged_answers.empty(); }));
    EXPECT_EQ(privileged_answers[0].error_code, 0) << privileged_answers[0].error_message;
    EXPECT_EQ(privileged_answers[0].open_user_id_list, open_ids);
    EXPECT_FALSE(privileged_answers[0].selected_ticket.empty());

    // The dial-ticket answer must return the directory's open user ids in login_open_userid.
    kvapi::KVKSelectUserDialTicketReq dial;
    dial.login_open_userid = kOpenUserId;
    dial.meeting_id = "meeting-msvc";
    std::vector<kvapi::KVKSelectUserDialTicketResp> dial_answers;
    wrapper->KVKSelectUserDialTicketReq(dial, [&](kvapi::KVKSelectUserDialTicketResp& response) {
      dial_answers.push_back(response);
    });
    ASSERT_TRUE(PumpUntil([&] { return !dial_answers.empty(); }));
    EXPECT_EQ(dial_answers[0].error_code, 0) << dial_answers[0].error_message;
    EXPECT_EQ(dial_answers[0].login_open_userid, open_ids);

    // Pumping for 200 ms with a condition that never holds gives any duplicate callback time to
    // arrive before the counts are checked.
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(privileged_answers.size(), 1u) << "each callback runs once";
    EXPECT_EQ(dial_answers.size(), 1u);
    // observer_ is a fixture member, so it is taken off the wrapper before the fixture goes away.
    wrapper->RemoveObserver(&observer_);
  }

  // The link bridge: start-up values, a window request answered by the SDK,
  // the user-information views before and after a ticket, and UnInit.
  void RunLink() {
    KVLinkSdk* link = GetKVLinkSdkInstance();
    ASSERT_EQ(link, GetKVLinkSdkInstance());
    kvlink_standin::ClearCalls();
    // After InitSDK, link event 1 is posted, and its return of 1 shows it was received. The first
    // recorded SDK call must then be the init, with dpi 144, which is 1.5 times 96.
    link->InitSDK("kelvo-msvc", "logs/kvlink", "meeting-host", 1.5f);
    EXPECT_EQ(host_control::PostLinkEvent(1, nullptr), 1);
    auto calls = kvlink_standin::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].op, kvlink_standin::LinkOp::kInit);
    EXPECT_EQ(calls[0].dpi, 144);

    std::vector<KVLinkWindowValue> windows;
    // The request is answered by delivering window 77 from the SDK's side, and 77 must reach the
    // host's lambda.
    link->GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback([&](KVLinkWindowValue window) {
      windows.push_back(window);
    }));
    EXPECT_TRUE(kvlink_standin::DeliverGetWindow(0, "", 77));
    EXPECT_EQ(windows, (std::vector<KVLinkWindowValue>{77}));

    std::vector<int> view_codes;
    std::vector<std::string> view_messages;
    auto views = [&] {
      return new KVLinkSdk::UserInfoViewsCallback(
          [&](int code, const char* message, KVLinkViewValue, KVLinkViewValue) {
            view_codes.push_back(code);
            // A null message is stored as "(null)" so that no std::string is built from nullptr.
            view_messages.push_back(message ? message : "(null)");
          });
    };
    // Without a ticket the library answers at once with code 5. After the ticket arrives through
    // link event 3, the request count of 1 shows that only the second call reached the SDK, and
    // delivering its answer yields code 0 with "ok".
    link->GetUserInfoViews(0, 9876543210ULL, 2, 0, 0, views());
    EXPECT_EQ(view_codes, (std::vector<int>{5})) << "no ticket yet";
    Variant ticket(VariantType::kMap);
    ticket["ticket"] = Variant("ticket-msvc");
    EXPECT_EQ(host_control::PostLinkEvent(3, &ticket), 1);
    link->GetUserInfoViews(0, 9876543210ULL, 2, 0, 0, views());
    ASSERT_EQ(kvlink_standin::UserInfoViewsRequestCount(), 1u);
    EXPECT_TRUE(kvlink_standin::DeliverUserInfoViews(0, 0, "ok", 11, 22));
    EXPECT_EQ(view_codes, (std::vector<int>{5, 0}));
    EXPECT_EQ(view_messages.back(), "ok");

    // UnInitSDK passes back whatever result the SDK returns, 7 here.
    kvlink_standin::SetUnInitResult(7);
    EXPECT_EQ(link->UnInitSDK(), 7);
  }

  messenger_sim::MessengerRunner runner_;
  HostObserver observer_;
};

// The messenger must not be running, so the session can only start by the library launching it
// through the registered scheme.
TEST_F(CxxHost, MessengerLaunchedThroughTheScheme) {
  ASSERT_FALSE(messenger_sim::MessengerRunner::IsRunning());
  RunSession(/*launched=*/true);
  RunSelections();
  RunLink();
}

TEST_F(CxxHost, MessengerAlreadyRunning) {
  // Starting the messenger first means the session needs no launch, so no launch code and no
  // OnKelvoLaunch are expected.
  ASSERT_TRUE(runner_.Start());
  RunSession(/*launched=*/false);
  RunSelections();
  RunLink();
}

}  // namespace
