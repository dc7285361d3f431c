// The channel against the simulated messenger: ids, routing, re-entrancy,
// the status rules as the messenger produces them, and launching.

#include "kelvo_sdk/channel/client_ipc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel_fixture.h"
#include "messenger_sim/messenger_runner.h"

namespace channel_test {
namespace {

using kvapi::ClientIpc;
using messenger_sim::WindowSet;

// By default the simulator answers within the synchronous send, so the callback runs while Request
// is still on the stack. Because returned is set only afterwards, the callback sees it false and
// records that it ran first.
TEST_F(ChannelTest, AnswerDeliveredInsideSendMessageReachesTheCallbackBeforeRequestReturns) {
  Reply reply;
  bool returned = false;
  bool answered_before_return = false;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent,
                                [&](kvapi::Status status, const std::string& content) {
                                  answered_before_return = !returned;
                                  Capture(&reply)(std::move(status), content);
                                }));
  returned = true;
  EXPECT_TRUE(answered_before_return);
  EXPECT_EQ(reply.calls, 1);
  EXPECT_EQ(reply.status.error_code, 0);
  EXPECT_EQ(reply.content, kContactsReply);
  // The answered entry is removed from the pending table before Request returns.
  EXPECT_EQ(channel_->PendingCount(), 0u);
}

// Request ids come from a counter shared by every ClientIpc, not one per instance. A second
// channel therefore takes the next id, and the first channel then continues after it, at id + 2.
TEST_F(ChannelTest, RequestIdsContinueAcrossChannels) {
  Reply first;
  Reply second;
  Reply third;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&first)));
  const std::int64_t id = LastRequestId(*simulator_);
  auto other = std::make_shared<ClientIpc>();
  // The second channel is given only the key and no app id, and the simulator still answers it.
  other->SetSessionKey(kKey);
  ASSERT_TRUE(other->Request("SELECT_CONTACTS", kRequestContent, Capture(&second)));
  EXPECT_EQ(LastRequestId(*simulator_), id + 1);
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&third)));
  EXPECT_EQ(LastRequestId(*simulator_), id + 2);
  EXPECT_EQ(first.calls + second.calls + third.calls, 3) << "each answer reached its own channel";
}

// With only the messenger's main window present, Request still returns true, but it settles the
// callback at once with code 4 and an empty message and content. Nothing is left pending and the
// simulator receives nothing.
TEST_F(ChannelTest, MainWindowWithoutIpcWindowGivesCode4AtOnceAndSendsNothing) {
  Reply before;
  // A normal request first records the last id and the received count, which the status-4 path
  // must leave unchanged.
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&before)));
  const std::int64_t id = LastRequestId(*simulator_);
  const std::size_t received = ReceivedCount(*simulator_);

  simulator_->SetWindowSet(WindowSet::kMainOnly);
  Reply reply;
  EXPECT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  EXPECT_EQ(reply.calls, 1);
  EXPECT_EQ(reply.status.error_code, 4);
  EXPECT_EQ(reply.status.error_message, "");
  EXPECT_EQ(reply.content, "");
  EXPECT_EQ(channel_->PendingCount(), 0u);
  EXPECT_EQ(ReceivedCount(*simulator_), received);

  simulator_->SetWindowSet(WindowSet::kBoth);
  Reply after;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&after)));
  // Once both windows are back, the next request gets id + 1, so the status-4 call consumed no id.
  EXPECT_EQ(LastRequestId(*simulator_), id + 1) << "the status-4 path took no id";
}

// IsPeerRunning is static and checks only for the messenger's windows. Either window on its own is
// enough, and a stopped simulator gives false.
TEST_F(ChannelTest, PeerRunningWhenEitherMessengerWindowExists) {
  struct Case {
    bool started;
    WindowSet windows;
    bool running;
    const char* why;
  };
  const Case kCases[] = {
      {true, WindowSet::kBoth, true, "both windows"},
      {true, WindowSet::kIpcOnly, true, "IPC window only"},
      {true, WindowSet::kMainOnly, true, "main window only"},
      {false, WindowSet::kBoth, false, "not running"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // Each row stops the simulator first, so the chosen window set applies on the next Start. The
    // last row leaves it stopped.
    simulator_->Stop();
    simulator_->SetWindowSet(c.windows);
    if (c.started) {
      ASSERT_TRUE(simulator_->Start());
    }
    EXPECT_EQ(ClientIpc::IsPeerRunning(), c.running);
  }
}

// With the simulator stopped, Request returns false and registers nothing. The callback is not run
// even after the simulator restarts and pending messages are pumped.
TEST_F(ChannelTest, FailedSendLeavesNoPendingEntryAndNeverCalls) {
  simulator_->Stop();
  Reply reply;
  EXPECT_FALSE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  EXPECT_EQ(channel_->PendingCount(), 0u);
  ASSERT_TRUE(simulator_->Start());
  PumpPending();
  EXPECT_EQ(reply.calls, 0);
}

// What the messenger can do wrong, and what reaches the callback.
struct BehaviourCase {
  // script is a simulator command line (empty means answer normally). calls is how often the
  // callback must run; code and message are the expected status; content says whether a non-empty
  // content is expected.
  const char* script;
  const char* command;
  int calls;
  std::int64_t code;
  const char* message;
  bool content;
  const char* why;
};

TEST_F(ChannelTest, MessengerBehavioursReachTheCallbackAsSettled) {
  // For example, the open-chat row scripted with envelope-error 9 expects code 0 yet message
  // "ignored": empty content on that command clears the code but keeps the envelope's message.
  const BehaviourCase kCases[] = {
      {"", "SELECT_CONTACTS", 1, 0, "", true, "normal answer"},
      {"next 1 envelope-error 77 busy now", "SELECT_CONTACTS", 1, 77, "busy now", false,
       "envelope error code and message reach the caller"},
      {"next 1 content-error 5 denied", "SELECT_CONTACTS", 1, 5, "denied", false, "error inside the content"},
      {"next 1 undecryptable", "SELECT_CONTACTS", 1, 630001, "", false, "undecryptable content"},
      {"next 1 undecryptable", "GET_KEYCODE", 1, 630001, "", false, "plain content that is not JSON"},
      {"next 1 no-answer", "SELECT_CONTACTS", 0, 0, "", false, "no answer"},
      {"next 1 duplicate", "SELECT_CONTACTS", 1, 0, "", true, "second answer with the same respid ignored"},
      {"", "OPEN_EXISTED_CHAT_WITH_MSG", 1, 0, "", false, "open-chat with empty content is success"},
      {"next 1 envelope-error 9 ignored", "OPEN_EXISTED_CHAT_WITH_MSG", 1, 0, "ignored", false,
       "open-chat with empty content is success even with an envelope error"},
      {"", "NO_SUCH_COMMAND", 1, messenger_sim::kErrorUnknownCommand, "unknown command", false,
       "messenger's own error for a command it does not know"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // The script is cleared for each row, so a leftover instruction from an earlier row cannot
    // affect this one.
    simulator_->script().Clear();
    ASSERT_TRUE(simulator_->Apply(c.script, nullptr));
    // GET_KEYCODE travels as plain content, so it gets a request carrying loginid instead of the
    // usual encrypted one.
    const std::string content = std::string(c.command) == "GET_KEYCODE"
                                    ? R"({"appid":"app-test","loginid":"ou-alice"})"
                                    : kRequestContent;
    Reply reply;
    const std::size_t pending = channel_->PendingCount();
    ASSERT_TRUE(channel_->Request(c.command, content, Capture(&reply)));
    EXPECT_EQ(reply.calls, c.calls);
    // An unanswered row leaves its entry pending for the rest of the loop. That is why the count
    // is compared with the value taken just before this request, not with zero.
    EXPECT_EQ(channel_->PendingCount(), pending + (c.calls == 0 ? 1u : 0u));
    if (c.calls == 0) continue;
    EXPECT_EQ(reply.status.error_code, c.code);
    EXPECT_EQ(reply.status.error_message, c.message);
    EXPECT_EQ(!reply.content.empty(), c.content) << reply.content;
  }
}

// The late script holds the answer inside the simulator. FlushHeld delivers the one held message,
// and the callback runs exactly once at that point.
TEST_F(ChannelTest, LateAnswerArrivesOnFlushOnce) {
  ASSERT_TRUE(simulator_->Apply("next 1 late", nullptr));
  Reply reply;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  EXPECT_EQ(reply.calls, 0);
  EXPECT_EQ(simulator_->held_count(), 1u);
  EXPECT_EQ(simulator_->FlushHeld(), 1u);
  EXPECT_EQ(reply.calls, 1);
  EXPECT_EQ(reply.content, kContactsReply);
  EXPECT_EQ(channel_->PendingCount(), 0u);
}

// Inside the callback, the last recorded message is sent to the app again. Its respid is no longer
// pending, so the callback count stays at 1.
TEST_F(ChannelTest, DuplicateArrivingInsideTheCallbackIsIgnored) {
  int calls = 0;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, [&](kvapi::Status, const std::string&) {
    ++calls;
    // The messenger repeats its answer while the first one is being handled.
    simulator_->SendToApp(simulator_->recorder().records().back().text);
  }));
  EXPECT_EQ(calls, 1);
}

// A callback may issue another request on the same channel. By the time the outer Request returns,
// the inner one has been answered, and its content holds open_user_id_list.
TEST_F(ChannelTest, CallbackMayStartANewRequest) {
  Reply inner;
  int outer_calls = 0;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, [&](kvapi::Status, const std::string&) {
    ++outer_calls;
    channel_->Request("SELECT_PRIVILEDGED_CONTACTS", kRequestContent, Capture(&inner));
  }));
  EXPECT_EQ(outer_calls, 1);
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(inner.status.error_code, 0);
  EXPECT_NE(inner.content.find("\"open_user_id_list\""), std::string::npos);
}

// Releasing the last shared_ptr from inside a callback must be survivable for three triggers: an
// answer, the immediate status for a missing IPC window, and a push delivered by Announce. In each
// case the callback runs once and the weak_ptr then reports the channel gone.
TEST_F(ChannelTest, CallbackMayDropTheLastOwnerOfTheChannel) {
  channel_.reset();  // the announcement must find the channel made below
  // Each trigger runs a callback that releases the only shared owner.
  enum class Trigger { kAnswer, kPeerIpcMissing, kPush };
  for (Trigger trigger : {Trigger::kAnswer, Trigger::kPeerIpcMissing, Trigger::kPush}) {
    SCOPED_TRACE(static_cast<int>(trigger));
    simulator_->SetWindowSet(trigger == Trigger::kPeerIpcMissing ? WindowSet::kMainOnly : WindowSet::kBoth);
    auto channel = std::make_shared<ClientIpc>();
    channel->SetSessionKey(kKey);
    std::weak_ptr<ClientIpc> watch = channel;
    int calls = 0;
    // drop takes any arguments, so one lambda serves as both a reply callback and a push handler.
    auto drop = [&](auto&&...) {
      ++calls;
      channel.reset();
    };
    if (trigger == Trigger::kPush) {
      channel->Launch("SCHEMA_SELECT_CONTACTS", drop, nullptr);
      simulator_->Announce();
    } else {
      channel->Request("SELECT_CONTACTS", kRequestContent, drop);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.expired());
  }
}

// With the renewal switch on, the answer carries an encrypted new_sk_content. The delegate's
// key-update notice releases the fixture's only owner of the channel, yet the pending reply is
// still delivered.
TEST_F(ChannelTest, KeyRenewalNoticeMayDropTheLastOwnerBeforeTheAnswerIsRouted) {
  struct DroppingDelegate : ClientIpc::Delegate {
    void OnSessionKeyDidUpdate() override { owner->reset(); }
    std::shared_ptr<ClientIpc>* owner = nullptr;
  };
  DroppingDelegate delegate;
  delegate.owner = &channel_;
  channel_->SetDelegate(&delegate);
  channel_->SetRenewalSwitch(true);
  Reply reply;
  const std::int64_t id = PendingRequest(&reply);
  // The handle is copied first, because channel_ is null once the answer has been handled.
  HWND window = channel_->window();
  // The answer is built by hand so that it can carry both the encrypted contacts and an encrypted
  // new_sk_content for the pending id.
  const std::string answer = R"({"respid":)" + std::to_string(id) + R"(,"command":"SELECT_CONTACTS","content":")" +
                             EncryptContent(kKey, kContactsReply) + R"(","new_sk_content":")" +
                             EncryptContent(kKey, R"({"new_sk":"next-key"})") + R"("})";
  simulator_->SendTo(window, answer);
  EXPECT_EQ(channel_, nullptr);
  EXPECT_EQ(reply.calls, 1) << "the answer is still routed, then the channel goes";
}

// The channel keeps the key it replaced. After one SetSessionKey, an answer under kKey still
// decrypts; after a second, kKey is gone and the answer settles with 630001 and empty content.
TEST_F(ChannelTest, PreviousKeyDecryptsAfterOneRotationNotAfterTwo) {
  const std::string answer_under_first_key = EncryptContent(kKey, kContactsReply);
  Reply one_rotation;
  const std::int64_t first = PendingRequest(&one_rotation);
  channel_->SetSessionKey("second-key-0123456789abcdef01234");
  simulator_->SendToApp(WriteAnswer(first, "SELECT_CONTACTS", 0, "", answer_under_first_key));
  EXPECT_EQ(one_rotation.calls, 1);
  EXPECT_EQ(one_rotation.status.error_code, 0);
  EXPECT_EQ(one_rotation.content, kContactsReply);

  // The simulator must trust the second key, so that it accepts the next request, which the
  // channel encrypts with that key.
  simulator_->TrustSessionKey("second-key-0123456789abcdef01234");
  Reply two_rotations;
  const std::int64_t second = PendingRequest(&two_rotations);
  channel_->SetSessionKey("third-key-0123456789abcdef012345");
  simulator_->SendToApp(WriteAnswer(second, "SELECT_CONTACTS", 0, "", answer_under_first_key));
  EXPECT_EQ(two_rotations.calls, 1);
  EXPECT_EQ(two_rotations.status.error_code, 630001);
  EXPECT_EQ(two_rotations.content, "");
}

// Both answers are held back. Releasing the channel discards its pending callbacks, so flushing
// the held answers afterwards calls neither.
TEST_F(ChannelTest, DestroyingTheChannelDropsPendingCallbacksSilently) {
  ASSERT_TRUE(simulator_->Apply("next 2 late", nullptr));
  Reply first;
  Reply second;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&first)));
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&second)));
  EXPECT_EQ(channel_->PendingCount(), 2u);
  channel_.reset();
  simulator_->FlushHeld();
  EXPECT_EQ(first.calls + second.calls, 0);
}

// With no scheme handler the launch fails, but the handler for SCHEMA_SELECT_CONTACTS is kept. The
// second Launch names a non-schema command, and its handler must never run.
TEST_F(ChannelTest, AnnouncementReachesThePushHandlerOnceWhateverItsRespid) {
  RecordingDelegate delegate;
  std::vector<std::string> pushes;
  // No "kelvo" handler is registered here: the launch fails, the handler stays.
  EXPECT_FALSE(channel_->Launch("SCHEMA_SELECT_CONTACTS",
                                [&](const std::string& text) { pushes.push_back(text); }, &delegate));
  EXPECT_EQ(delegate.launches, 0);
  EXPECT_FALSE(channel_->Launch("SELECT_CONTACTS", [&](const std::string&) { pushes.push_back("wrong"); },
                                &delegate));

  // Whatever its respid, an announcement runs the kept handler, and only the
  // first one does: a launch is repeated once.
  const std::vector<std::string> announcements = {WriteAnswer(987654321, "SCHEMA_SELECT_CONTACTS", 0, "", ""),
                                                  WriteAnswer(0, "SCHEMA_SELECT_CONTACTS", 0, "", "")};
  // For each announcement the handler is set again, the announcement is sent, and Announce is
  // called twice. Exactly one push, carrying the command name, must reach the handler, whether the
  // respid is large or 0.
  for (const std::string& announcement : announcements) {
    EXPECT_FALSE(channel_->Launch("SCHEMA_SELECT_CONTACTS",
                                  [&](const std::string& text) { pushes.push_back(text); }, &delegate));
    pushes.clear();
    simulator_->SendToApp(announcement);
    ASSERT_TRUE(simulator_->Announce());
    ASSERT_TRUE(simulator_->Announce());
    EXPECT_EQ(pushes, std::vector<std::string>(1, "SCHEMA_SELECT_CONTACTS"));
  }
  // Announcements never add entries to the pending table.
  EXPECT_EQ(channel_->PendingCount(), 0u);
}

// With no push handler set, an announcement that carries the pending id neither settles that
// request nor removes it.
TEST_F(ChannelTest, AnnouncementWithoutAHandlerIsIgnored) {
  Reply reply;
  const std::int64_t id = PendingRequest(&reply);
  simulator_->SendToApp(WriteAnswer(id, "SCHEMA_SELECT_CONTACTS", 0, "", ""));
  EXPECT_EQ(reply.calls, 0) << "a push never answers a pending request";
  EXPECT_EQ(channel_->PendingCount(), 1u);
}

// Counts key-update notices for the renewal rows.
struct KeyDelegate : ClientIpc::Delegate {
  void OnSessionKeyDidUpdate() override { ++updates; }
  int updates = 0;
};

// A renewed key is installed, and the delegate notified once, only when the switch is on and
// new_sk_content decrypts under the held key to an object holding new_sk. The answer is routed in
// every row, and the old key stays usable.
TEST_F(ChannelTest, RenewalOnlyWithTheSwitchOn) {
  const std::string renewed = "renewed-key-0123456789abcdef0123";
  struct Case {
    bool switch_on;
    std::string new_sk_content;
    int updates;
    const char* why;
  };
  const Case kCases[] = {
      {false, EncryptContent(kKey, R"({"new_sk":"renewed-key-0123456789abcdef0123"})"), 0, "switch off: ignored"},
      {true, EncryptContent(kKey, R"({"new_sk":"renewed-key-0123456789abcdef0123"})"), 1, "switch on: installed"},
      {true, EncryptContent("other-key", R"({"new_sk":"x"})"), 0, "undecryptable renewal"},
      {true, EncryptContent(kKey, R"({"sk":"x"})"), 0, "no new_sk"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // Each row uses a fresh channel, so its key pair and delegate start clean.
    auto channel = std::make_shared<ClientIpc>();
    KeyDelegate delegate;
    channel->SetDelegate(&delegate);
    channel->SetSessionKey(kKey);
    channel->SetRenewalSwitch(c.switch_on);
    Reply reply;
    simulator_->Apply("next 1 no-answer", nullptr);
    ASSERT_TRUE(channel->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
    const std::string answer = R"({"respid":)" + std::to_string(LastRequestId(*simulator_)) +
                               R"(,"command":"SELECT_CONTACTS","content":")" + EncryptContent(kKey, "{}") +
                               R"(","new_sk_content":")" + c.new_sk_content + R"("})";
    simulator_->SendTo(channel->window(), answer);
    EXPECT_EQ(delegate.updates, c.updates);
    EXPECT_EQ(reply.calls, 1) << "the answer is routed either way";
    std::string plaintext;
    // The renewed key decrypts only in the row that installed it, which is exactly the row
    // expecting one update.
    EXPECT_EQ(channel->DecryptWithSessionKeys(EncryptContent(renewed, "{}"), &plaintext), c.updates == 1);
    EXPECT_TRUE(channel->DecryptWithSessionKeys(EncryptContent(kKey, "{}"), &plaintext)) << "old key stays usable";
  }
}

// Only encrypted commands carry auto_renew_sk, placed between command and content. The plain
// GET_KEYCODE request carries no flag even with the switch on.
TEST_F(ChannelTest, RenewalSwitchAddsTheFlagOnlyToEncryptedRequests) {
  channel_->SetRenewalSwitch(true);
  Reply reply;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply)));
  ASSERT_TRUE(channel_->Request("GET_KEYCODE", R"({"loginid":"ou-alice"})", Capture(&reply)));
  std::vector<std::string> received;
  // The records marked kIn are the two requests the simulator got, kept in send order.
  for (const auto& record : simulator_->recorder().records()) {
    if (record.direction == messenger_sim::Direction::kIn) received.push_back(record.text);
  }
  ASSERT_EQ(received.size(), 2u);
  EXPECT_NE(received[0].find(R"("command":"SELECT_CONTACTS","auto_renew_sk":true,"content":")"), std::string::npos);
  EXPECT_EQ(received[1].find("auto_renew_sk"), std::string::npos);
}

// With no simulated messenger running, Launch starts a separate messenger through the registered
// scheme and returns true, and the delegate counts one launch. The push arrives later from that
// messenger; the handler gives it the key and re-sends the request, and pumping waits up to 20
// seconds for the answer.
TEST_F(ChannelTest, LaunchStartsTheMessengerWhichAnnouncesItselfLater) {
  simulator_->Stop();
  ASSERT_FALSE(kvapi::ClientIpc::IsPeerRunning());
  messenger_sim::MessengerRunner messenger;
  ASSERT_TRUE(messenger.RegisterScheme());
  RecordingDelegate delegate;
  Reply reply;
  int pushes = 0;
  // The handler does what the client does after a launch: ask again.
  auto retry = [&](const std::string& command) {
    ++pushes;
    EXPECT_EQ(command, "SCHEMA_SELECT_CONTACTS");
    EXPECT_TRUE(messenger.Apply("key " + kKey));  // a new messenger knows no key yet
    channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&reply));
  };
  ASSERT_TRUE(channel_->Launch("SCHEMA_SELECT_CONTACTS", retry, &delegate));
  EXPECT_EQ(delegate.launches, 1);
  EXPECT_EQ(pushes, 0) << "the started messenger answers later";
  ASSERT_TRUE(PumpUntil([&] { return reply.calls > 0; }, std::chrono::seconds(20)));
  EXPECT_TRUE(kvapi::ClientIpc::IsPeerRunning());
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(reply.status.error_code, 0);
  EXPECT_EQ(reply.content, kContactsReply);
}

// After the scheme handler is unregistered, Launch returns false. The delegate counts no launch,
// and the handler never runs, even after pumping.
TEST_F(ChannelTest, LaunchWithoutAHandlerForTheSchemeFails) {
  simulator_->Stop();
  ASSERT_TRUE(messenger_sim::MessengerRunner::UnregisterScheme());
  RecordingDelegate delegate;
  int pushes = 0;
  EXPECT_FALSE(channel_->Launch("SCHEMA_SELECT_CONTACTS", [&](const std::string&) { ++pushes; }, &delegate));
  PumpPending();
  EXPECT_EQ(delegate.launches, 0);
  EXPECT_EQ(pushes, 0);
}

// The peer test confirms the messenger's window for the request that
// follows. A window that went away in between costs neither the request nor
// an id: the request looks again and reaches the messenger's new window, or
// fails as it would have without the confirmation.
TEST_F(ChannelTest, WindowGoneAfterThePeerTestIsLookedForAgain) {
  Reply first;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&first)));
  ASSERT_EQ(first.calls, 1);
  const std::int64_t first_id = LastRequestId(*simulator_);

  // First case: the peer test sees the old windows, then the simulator restarts with a new IPC
  // window. The request still reaches that window and spends only first_id + 1.
  ASSERT_TRUE(kvapi::ClientIpc::IsPeerRunning());
  HWND old_ipc = simulator_->ipc_window();
  simulator_->Stop();
  ASSERT_TRUE(simulator_->Start());
  ASSERT_NE(simulator_->ipc_window(), old_ipc);
  Reply restarted;
  EXPECT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&restarted)));
  EXPECT_EQ(restarted.calls, 1) << "answered by the restarted messenger";
  EXPECT_EQ(restarted.status.error_code, 0);
  EXPECT_EQ(LastRequestId(*simulator_), first_id + 1) << "no id spent on the window that went away";

  // Second case: the simulator stops after the peer test, so the request fails and spends first_id
  // + 2. The next request, after Start, therefore gets first_id + 3.
  ASSERT_TRUE(kvapi::ClientIpc::IsPeerRunning());
  simulator_->Stop();
  Reply gone;
  EXPECT_FALSE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&gone))) << "nothing to send to";
  EXPECT_EQ(gone.calls, 0);
  EXPECT_EQ(channel_->PendingCount(), 0u);
  ASSERT_TRUE(simulator_->Start());
  Reply after;
  EXPECT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&after)));
  EXPECT_EQ(after.calls, 1);
  EXPECT_EQ(LastRequestId(*simulator_), first_id + 3) << "the failed request spent one id, as without a messenger";
}

}  // namespace
}  // namespace channel_test
