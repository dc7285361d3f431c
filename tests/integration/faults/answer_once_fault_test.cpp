// Every operation ends in exactly one answer, whatever the messenger does:
// for each kind of fault, N operations started, N answered, none answered
// twice, none left pending. Under Wine the messenger is messenger_sim.exe,
// killed with TerminateProcess; a failed launch is an unregistered scheme.

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/client/client.h"
#include "kelvo_sdk/client/client_impl.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"

namespace reliability {
namespace {

using messenger_sim::PumpUntil;

using std::chrono::milliseconds;
using std::chrono::seconds;

const char kAppId[] = "app-once";
const char kLogin[] = "ou-alice";  // in the simulated messenger's directory

kvapi::Config Identity() {
  kvapi::Config config;
  config.appid = kAppId;
  config.open_userid = kLogin;
  return config;
}

// The host's side: the key code becomes the session key at once.
class KeyingDelegate : public kvapi::ClientDelegate {
 public:
  void SendHttpRequest(const kvapi::HttpRequest&, const std::function<void(const kvapi::HttpResponse&)>&) override {}
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>&) override {
    sessions.push_back(status.error_code);
    if (!code.empty() && client != nullptr) client->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(code));
  }
  void OnSessionKeyDidUpdate() override {}
  void OnKelvoLaunch() override { ++launches; }

  kvapi::Client* client = nullptr;
  std::vector<std::int64_t> sessions;  // FetchSession's codes, in order
  int launches = 0;
};

// One line per operation started: how often its callback ran, with what.
struct Tally {
  std::size_t started = 0, answered = 0, doubled = 0, pending = 0;
};

class AnswerOnceFault : public ::testing::Test {
 protected:
  void SetUp() override {
    messenger_.End();
    client_ = std::make_shared<kvapi::Client>(&delegate_);
    delegate_.client = client_.get();
  }

  void TearDown() override {
    delegate_.client = nullptr;
    client_.reset();
    messenger_.End();
  }

  const std::shared_ptr<kvapi::ClientIpc>& Channel() const { return client_->impl->GetIpc(); }

  // Starts `count` selections, the three kinds in turn.
  void StartOperations(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t index = calls_.size();
      calls_.push_back(0);
      codes_.push_back(-1);
      auto record = [this, index](std::int64_t code) {
        ++calls_[index];
        codes_[index] = code;
        if (on_answer_) on_answer_(index);
      };
      switch (index % 3) {
        case 0:
          client_->SelectContact(Identity(), [record](kvapi::Status status, const std::vector<kvapi::ContactNode>&) {
            record(status.error_code);
          });
          break;
        case 1:
          client_->KVKSelectPrivilegedContact(kvapi::KVKSelectPrivilegedContactReq(),
                                              [record](kvapi::KVKSelectPrivilegedContactResp& resp) {
                                                record(resp.error_code);
                                              });
          break;
        default:
          client_->KVKSelectUserDialTicketReq(kvapi::KVKSelectUserDialTicketReq(),
                                              [record](kvapi::KVKSelectUserDialTicketResp& resp) {
                                                record(resp.error_code);
                                              });
      }
    }
  }

  Tally Count() const {
    Tally tally;
    tally.started = calls_.size();
    for (const int calls : calls_) {
      if (calls >= 1) ++tally.answered;
      if (calls > 1) ++tally.doubled;
      if (calls == 0) ++tally.pending;
    }
    return tally;
  }

  bool AllAnswered() const { return Count().pending == 0; }

  // N started, N answered, 0 doubled, 0 pending, and the channel holds nothing.
  void ExpectEachAnsweredOnce(const char* fault) {
    const Tally tally = Count();
    std::printf("[faults] %s: %zu started, %zu answered, %zu doubled, %zu pending\n", fault, tally.started,
                tally.answered, tally.doubled, tally.pending);
    EXPECT_GT(tally.started, 0u);
    EXPECT_EQ(tally.answered, tally.started);
    EXPECT_EQ(tally.doubled, 0u);
    EXPECT_EQ(tally.pending, 0u);
    EXPECT_EQ(Channel()->PendingCount(), 0u);
    EXPECT_FALSE(Channel()->IsWatchingPeer()) << "nothing pending: no timer";
  }

  void SetKey() { client_->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(kAppId, kLogin)); }

  // Starts the messenger through the client's own launch and completes the handshake.
  void StartSession() {
    ASSERT_TRUE(messenger_.RegisterScheme());
    client_->Init(Identity());
    ASSERT_TRUE(PumpUntil([this] { return !delegate_.sessions.empty(); }, seconds(20))) << "no session";
    ASSERT_EQ(delegate_.sessions.back(), 0);
  }

  messenger_sim::MessengerRunner messenger_;
  KeyingDelegate delegate_;
  std::shared_ptr<kvapi::Client> client_;
  std::vector<int> calls_;
  std::vector<std::int64_t> codes_;
  // Runs after each callback has been recorded.
  std::function<void(std::size_t)> on_answer_;
};

TEST_F(AnswerOnceFault, LaunchFails) {
  ASSERT_TRUE(messenger_.UnregisterScheme());
  ASSERT_FALSE(messenger_.IsRunning());
  client_->Init(Identity());
  EXPECT_EQ(delegate_.sessions, std::vector<std::int64_t>{kvapi::kStatusLaunchFailed});
  SetKey();
  StartOperations(6);
  EXPECT_TRUE(AllAnswered()) << "answered before the calls returned";
  for (const std::int64_t code : codes_) EXPECT_EQ(code, kvapi::kStatusLaunchFailed);
  EXPECT_EQ(delegate_.launches, 0);
  PumpUntil([] { return false; }, milliseconds(200));
  ExpectEachAnsweredOnce("launch fails");
}

TEST_F(AnswerOnceFault, MessengerGone) {
  StartSession();
  ASSERT_TRUE(messenger_.Apply("on * no-answer"));
  StartOperations(6);
  ASSERT_EQ(Channel()->PendingCount(), 6u);
  EXPECT_TRUE(Channel()->IsWatchingPeer());
  // A messenger that lives but keeps its picker open is never timed out.
  PumpUntil([] { return false; }, milliseconds(1200));
  EXPECT_EQ(Count().pending, 6u);

  ASSERT_TRUE(messenger_.Kill());
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([this] { return AllAnswered(); }, seconds(5)));
  const auto waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - killed);
  std::printf("[faults] messenger gone: reported %lld ms after the kill\n", static_cast<long long>(waited.count()));
  EXPECT_LT(waited, seconds(2));
  for (const std::int64_t code : codes_) EXPECT_EQ(code, kvapi::kStatusPeerGone);
  PumpUntil([] { return false; }, milliseconds(1200));  // a later tick reports nothing again
  ExpectEachAnsweredOnce("messenger gone");
}

TEST_F(AnswerOnceFault, Replaced) {
  // The three launches open a stub: a messenger that came up between two of
  // them would take the later operations without a launch.
  ASSERT_TRUE(messenger_.RegisterScheme(messenger_sim::LaunchTarget::kNothing));
  ASSERT_FALSE(messenger_.IsRunning());
  Channel()->SetAppId(kAppId);
  SetKey();
  // The tally as the last operation's answer found it.
  Tally at_first_answer;
  on_answer_ = [&](std::size_t index) {
    if (index == 2 && calls_[2] == 1) at_first_answer = Count();
  };
  // Back to back, before the messenger can announce itself: each launch
  // takes the one repeat over from the operation before it.
  StartOperations(3);
  EXPECT_EQ(delegate_.launches, 3);
  EXPECT_EQ(calls_, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(codes_[0], kvapi::kStatusReplaced);
  EXPECT_EQ(codes_[1], kvapi::kStatusReplaced);
  // Now the messenger starts, as the last launch would have started it.
  ASSERT_TRUE(messenger_.RegisterScheme());
  ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", kvapi::kLaunchUrl, nullptr, nullptr, SW_SHOW)),
            32);
  ASSERT_TRUE(PumpUntil([this] { return AllAnswered(); }, seconds(20)));
  EXPECT_EQ(codes_[2], 0) << "the last one runs once the messenger is up";
  const Tally& tally = at_first_answer;
  std::printf("[faults] replaced: %zu started, %zu answered, %zu doubled, %zu pending\n", tally.started,
              tally.answered, tally.doubled, tally.pending);
  EXPECT_EQ(tally.started, 3u);
  EXPECT_EQ(tally.answered, 3u);
  EXPECT_EQ(tally.doubled, 0u);
  EXPECT_EQ(tally.pending, 0u);
  // Nothing runs again afterwards: the last operation has had its answer,
  // and the replaced ones never run.
  PumpUntil([] { return false; }, milliseconds(500));
  EXPECT_EQ(calls_[0], 1);
  EXPECT_EQ(calls_[1], 1);
  EXPECT_EQ(calls_[2], 1);
  EXPECT_EQ(Channel()->PendingCount(), 0u);
  on_answer_ = nullptr;
}

// The faults the messenger can be scripted with, each row one kind.
TEST_F(AnswerOnceFault, ScriptedMessengerFaults) {
  struct Case {
    const char* fault;
    const char* script;
    std::int64_t code;
  };
  const Case cases[] = {
      {"unreadable answer", "on * undecryptable", kvapi::kStatusBadContent},
      {"messenger error", "on * envelope-error 40001 busy", 40001},
      {"duplicate answer", "on * duplicate", 0},
  };
  StartSession();
  ASSERT_TRUE(messenger_.Apply("late-ms 100"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    calls_.clear();
    codes_.clear();
    ASSERT_TRUE(messenger_.Apply("clear-script"));
    ASSERT_TRUE(messenger_.Apply(c.script));
    StartOperations(6);
    ASSERT_TRUE(PumpUntil([this] { return AllAnswered(); }, seconds(10)));
    PumpUntil([] { return false; }, milliseconds(300));  // a second copy would arrive by now
    for (const std::int64_t code : codes_) EXPECT_EQ(code, c.code);
    ExpectEachAnsweredOnce(c.fault);
  }
}

TEST_F(AnswerOnceFault, MainWindowWithoutIpcWindow) {
  StartSession();
  ASSERT_TRUE(messenger_.Apply("windows main"));
  ASSERT_TRUE(PumpUntil([] { return FindWindowW(kvapi::kPeerIpcWindowClass, nullptr) == nullptr; }, seconds(5)));
  StartOperations(6);
  for (const std::int64_t code : codes_) EXPECT_EQ(code, kvapi::kStatusPeerIpcMissing);
  ExpectEachAnsweredOnce("main window without IPC window");
}

TEST_F(AnswerOnceFault, NoSessionKey) {
  StartOperations(6);
  for (const std::int64_t code : codes_) EXPECT_EQ(code, kvapi::kStatusNoSessionKey);
  ExpectEachAnsweredOnce("no session key");
}

}  // namespace
}  // namespace reliability
