// The messenger failing under the client: killed with requests pending,
// left with its main window but no IPC window, or not installed (its URL
// scheme unregistered). Under Wine the messenger is messenger_sim.exe, a
// process of its own, and the kill is TerminateProcess.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <shellapi.h>

#include "kelvo_sdk/client/client.h"
#include "kelvo_sdk/client/client_impl.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/channel/commands.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "support/fakes.h"

namespace reliability {
namespace {

using messenger_sim::PumpUntil;
using std::chrono::seconds;

const char kAppId[] = "app-fault";
const char kLogin[] = "ou-alice";  // in the simulated messenger's directory

// What one operation's callback received; the token shows whether the
// client still holds the callback.
struct Report {
  int calls = 0;
  std::int64_t code = -1;
  std::size_t items = 0;
  std::shared_ptr<int> token = std::make_shared<int>(0);
};

kvapi::Config Identity() {
  kvapi::Config config;
  config.appid = kAppId;
  config.open_userid = kLogin;
  return config;
}

class MessengerFault : public ::testing::Test {
 protected:
  void SetUp() override {
    messenger_.End();
    client_ = std::make_shared<kvapi::Client>(&delegate_);
    // The host's side of the handshake: the key code becomes the session key
    // at once (the messenger derives the same key).
    delegate_.on_code = [this](const std::string& code) {
      client_->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(code));
      ++keys_;
    };
  }

  void TearDown() override {
    delegate_.on_code = nullptr;
    client_.reset();
    messenger_.End();
  }

  std::size_t Pending() const { return client_->impl->GetIpc()->PendingCount(); }

  void SelectContact(Report* report) {
    auto token = report->token;
    client_->SelectContact(Identity(), [report, token](kvapi::Status status,
                                                      const std::vector<kvapi::ContactNode>& contacts) {
      ++report->calls;
      report->code = status.error_code;
      report->items = contacts.size();
    });
  }

  void SelectPrivileged(Report* report) {
    auto token = report->token;
    kvapi::KVKSelectPrivilegedContactReq request;
    request.selected_open_user_ids = {"ou-bob"};
    client_->KVKSelectPrivilegedContact(request, [report, token](kvapi::KVKSelectPrivilegedContactResp& resp) {
      ++report->calls;
      report->code = resp.error_code;
      report->items = resp.open_user_id_list.size();
    });
  }

  void SelectDialTicket(Report* report) {
    auto token = report->token;
    client_->KVKSelectUserDialTicketReq(kvapi::KVKSelectUserDialTicketReq(),
                                        [report, token](kvapi::KVKSelectUserDialTicketResp& resp) {
                                          ++report->calls;
                                          report->code = resp.error_code;
                                          report->items = resp.login_open_userid.size();
                                        });
  }

  // Starts the messenger through the client's own launch and completes the handshake.
  void StartSession() {
    ASSERT_TRUE(messenger_.RegisterScheme());
    ASSERT_FALSE(messenger_.IsRunning());
    client_->Init(Identity());
    EXPECT_EQ(delegate_.launches, 1);
    ASSERT_TRUE(PumpUntil([this] { return keys_ > 0; }, seconds(20))) << "no session after the launch";
  }

  messenger_sim::MessengerRunner messenger_;
  kvapi_test::RecordingDelegate delegate_;
  int keys_ = 0;  // session keys the host handed over
  std::shared_ptr<kvapi::Client> client_;
};

TEST_F(MessengerFault, KilledWithRequestsPendingThenStartedAgainAndUsed) {
  StartSession();
  ASSERT_TRUE(messenger_.Apply("on * no-answer"));
  Report contacts, privileged, dial;
  SelectContact(&contacts);
  SelectPrivileged(&privileged);
  SelectDialTicket(&dial);
  ASSERT_EQ(Pending(), 3u);

  ASSERT_TRUE(messenger_.Kill());
  EXPECT_FALSE(kvapi::ClientIpc::IsPeerRunning());
  // No answer will ever come: once the channel sees the messenger's window
  // gone, each request hears so, once, and nothing stays pending.
  ASSERT_TRUE(PumpUntil([&] { return contacts.calls + privileged.calls + dial.calls == 3; }, seconds(5)));
  for (const Report* report : {&contacts, &privileged, &dial}) {
    EXPECT_EQ(report->calls, 1);
    EXPECT_EQ(report->code, kvapi::kStatusPeerGone);
    EXPECT_EQ(report->items, 0u);
  }
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(contacts.token.use_count() + privileged.token.use_count() + dial.token.use_count(), 3)
      << "the callbacks were released once called";

  // The next operation finds no messenger, starts a new one and, once it
  // has announced itself, runs; the new messenger reads the old session's key.
  Report again;
  SelectContact(&again);
  EXPECT_EQ(delegate_.launches, 2);
  ASSERT_TRUE(PumpUntil([&] { return again.calls > 0; }, seconds(20))) << "the restarted messenger was not used";
  EXPECT_EQ(again.calls, 1);
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.items, 3u);
  PumpUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(again.calls, 1);
  EXPECT_EQ(contacts.calls + privileged.calls + dial.calls, 3);
  std::printf("[faults] killed with 3 pending: 3 reported gone, 0 held; restart answered 1/1\n");
}

TEST_F(MessengerFault, MainWindowWithoutIpcWindowAnswersFourAtOnceAndSendsNothing) {
  StartSession();
  ASSERT_TRUE(messenger_.Apply("windows main"));
  ASSERT_TRUE(PumpUntil([] { return FindWindowW(kvapi::kPeerIpcWindowClass, nullptr) == nullptr; }, seconds(5)));
  EXPECT_TRUE(kvapi::ClientIpc::IsPeerRunning()) << "the main window alone counts as running";

  Report contacts, privileged, dial;
  SelectContact(&contacts);
  SelectPrivileged(&privileged);
  SelectDialTicket(&dial);
  // Inside the calls, before they returned.
  for (const Report* report : {&contacts, &privileged, &dial}) {
    EXPECT_EQ(report->calls, 1);
    EXPECT_EQ(report->code, kvapi::kStatusPeerIpcMissing);
    EXPECT_EQ(report->items, 0u);
  }
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(delegate_.launches, 1) << "a messenger with a main window is not launched again";

  // The key-code exchange fails the same way, and says so to the host.
  const int keys = keys_;
  client_->Init(Identity());
  ASSERT_FALSE(delegate_.statuses.empty());
  EXPECT_EQ(delegate_.statuses.back().error_code, kvapi::kStatusPeerIpcMissing);
  EXPECT_EQ(keys_, keys);
}

TEST_F(MessengerFault, FailedLaunchIsReportedAtOnceAndTheMessengerStartedLaterRunsNothing) {
  ASSERT_TRUE(messenger_.UnregisterScheme());
  ASSERT_FALSE(messenger_.IsRunning());
  client_->Init(Identity());
  client_->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(kAppId, kLogin));
  Report first, last;
  SelectContact(&first);
  SelectPrivileged(&last);
  EXPECT_EQ(delegate_.launches, 0);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.code, kvapi::kStatusLaunchFailed);
  EXPECT_EQ(last.calls, 1);
  EXPECT_EQ(last.code, kvapi::kStatusLaunchFailed);
  EXPECT_EQ(Pending(), 0u);

  // The user installs and starts the messenger; it announces itself, and
  // nothing that was already answered runs again.
  ASSERT_TRUE(messenger_.RegisterScheme());
  ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", kvapi::kLaunchUrl, nullptr, nullptr, SW_SHOW)),
            32);
  ASSERT_TRUE(PumpUntil([&] { return messenger_.IsRunning(); }, seconds(20)));
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(last.calls, 1);
  EXPECT_EQ(delegate_.launches, 0) << "the library did not start it";
}

}  // namespace
}  // namespace reliability
