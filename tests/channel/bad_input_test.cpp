// Hostile traffic at the channel's window: every message ends in a defined
// status or is dropped, never a crash, a hang or a second callback.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "channel_fixture.h"

namespace channel_test {
namespace {

TEST_F(ChannelTest, DroppedEnvelopesReachNoCallback) {
  Reply reply;
  const std::int64_t id = PendingRequest(&reply);
  const std::string good = EncryptContent(kKey, kContactsReply);
  struct Case {
    std::string bytes;
    const char* why;
  };
  // Each envelope either fails to parse or carries a respid that matches no pending request, so
  // none may run the callback or remove the request.
  const Case kCases[] = {
      {WriteAnswer(0, "SELECT_CONTACTS", 0, "", good), "respid 0"},
      {WriteAnswer(id + 1000, "SELECT_CONTACTS", 0, "", good), "respid of no request"},
      {"[" + WriteAnswer(id, "SELECT_CONTACTS", 0, "", good) + "]", "envelope inside an array"},
      {R"({"respid":")" + std::to_string(id) + R"(","content":")" + good + R"("})", "respid as a string"},
      {R"({"respid":)" + std::to_string(id) + R"(.0,"content":")" + good + R"("})", "respid as a fraction"},
      {"null", "null"},
      {"{", "truncated"},
      {std::string(1 << 20, '{'), "a megabyte of open braces"},
      {std::string(200000, '[') + std::string(200000, ']'), "deep nesting"},
      {std::string("\0\0\0\0", 4), "zero bytes"},
      {"\xef\xbb\xbf{\"respid\":1}", "byte-order mark"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    simulator_->SendToApp(c.bytes);
    EXPECT_EQ(reply.calls, 0);
    EXPECT_EQ(channel_->PendingCount(), 1u);
  }
  // After all the bad traffic, the same request is still pending and answers normally.
  simulator_->SendToApp(WriteAnswer(id, "SELECT_CONTACTS", 0, "", good));
  EXPECT_EQ(reply.calls, 1) << "the channel still answers after all that";
  EXPECT_EQ(reply.content, kContactsReply);
}

TEST_F(ChannelTest, BadContentEndsInItsStatusOnce) {
  struct Case {
    std::string content;
    std::int64_t envelope_code;
    std::int64_t code;
    const char* why;
  };
  // Each case ends in one failure callback. A nonzero code in the envelope is passed through as it
  // is, and so is a code found inside content that decrypts.
  const Case kCases[] = {
      {"!!!!", 0, 630001, "not base64"},
      {EncryptContent(kKey, "not json at all"), 0, 630001, "decrypts to garbage"},
      {EncryptContent(kKey, "[]"), 0, 630001, "decrypts to an array"},
      {EncryptContent(kKey, std::string(5000, '[') + std::string(5000, ']')), 0, 630001, "decrypts to deep nesting"},
      {kContactsReply, 0, 630001, "plaintext where ciphertext belongs"},
      {std::string(100000, 'A'), 0, 630001, "long base64 of nothing"},
      {"", 3, 3, "empty content with an envelope error"},
      {EncryptContent(kKey, R"({"error_code":-1})"), 0, -1, "negative error inside the content"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    Reply reply;
    const std::int64_t id = PendingRequest(&reply);
    const std::string answer = WriteAnswer(id, "SELECT_CONTACTS", c.envelope_code, "", c.content);
    simulator_->SendToApp(answer);
    // The answer is sent twice: the first copy ends the request, so the second finds no request
    // and must not call again.
    simulator_->SendToApp(answer);
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.status.error_code, c.code);
    // No content is handed over on any failure.
    EXPECT_EQ(reply.content, "");
  }
}

TEST_F(ChannelTest, CopyDataWithoutBytesIsDroppedUnread) {
  Reply reply;
  PendingRequest(&reply);
  // SendCopyData returns FALSE when the channel's window refused the message.
  HWND messenger = simulator_->ipc_window();
  // A null pointer with a length would crash a reader.
  EXPECT_EQ(SendCopyData(channel_->window(), messenger, nullptr, 64), FALSE);
  // A zero length is refused too, even with a valid pointer.
  EXPECT_EQ(SendCopyData(channel_->window(), messenger, "{\"respid\":1}", 0), FALSE);
  EXPECT_EQ(reply.calls, 0);
  EXPECT_EQ(channel_->PendingCount(), 1u);
}

TEST_F(ChannelTest, OnlyTheMessengersProcessMayAnswer) {
  Reply reply;
  const std::int64_t id = PendingRequest(&reply);
  const std::string answer = WriteAnswer(id, "SELECT_CONTACTS", 0, "", EncryptContent(kKey, kContactsReply));
  EXPECT_EQ(SendCopyData(channel_->window(), nullptr, answer.data(), static_cast<DWORD>(answer.size())), FALSE)
      << "no sender";
  EXPECT_EQ(reply.calls, 0);
  HWND foreign = CreateForeignWindow();
  // Skipped when no window of another process can be made here.
  if (foreign == nullptr) GTEST_SKIP() << "one process here; channel_wine_test sends from another process";
  EXPECT_EQ(SendCopyData(channel_->window(), foreign, answer.data(), static_cast<DWORD>(answer.size())), FALSE)
      << "a window of another process";
  DestroyWindow(foreign);
  // The channel's own window belongs to the library's process, so it fails the same check.
  EXPECT_EQ(SendCopyData(channel_->window(), channel_->window(), answer.data(), static_cast<DWORD>(answer.size())),
            FALSE)
      << "the library's own process is not the messenger's";
  EXPECT_EQ(reply.calls, 0);
  // Any window of the messenger's process passes.
  EXPECT_EQ(SendCopyData(channel_->window(), simulator_->main_window(), answer.data(),
                         static_cast<DWORD>(answer.size())),
            TRUE);
  EXPECT_EQ(reply.calls, 1);
}

TEST_F(ChannelTest, NothingIsAcceptedWhileTheMessengerIsGone) {
  Reply reply;
  const std::int64_t id = PendingRequest(&reply);
  // This window belonged to the messenger before it stopped; afterwards it must be refused.
  HWND old_messenger_window = simulator_->main_window();
  simulator_->Stop();
  const std::string answer = WriteAnswer(id, "SELECT_CONTACTS", 0, "", EncryptContent(kKey, kContactsReply));
  EXPECT_EQ(SendCopyData(channel_->window(), old_messenger_window, answer.data(), static_cast<DWORD>(answer.size())),
            FALSE);
  EXPECT_EQ(reply.calls, 0);
}

// The channel remembers the messenger's window between messages; neither
// a stranger nor a window of a messenger that is gone may pass on the
// strength of what it remembers, and a restarted messenger is heard.
TEST_F(ChannelTest, RememberedMessengerLetsNoStrangerThrough) {
  Reply answered;
  // One full round trip comes first, so the channel has a remembered messenger window when the
  // strangers try.
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&answered)));
  ASSERT_EQ(answered.calls, 1) << "a full round trip: the messenger is remembered now";

  Reply reply;
  const std::int64_t id = PendingRequest(&reply);
  const std::string answer = WriteAnswer(id, "SELECT_CONTACTS", 0, "", EncryptContent(kKey, kContactsReply));
  // Every attempt sends the same valid answer, so only the sender decides whether it is accepted.
  auto send_from = [&](HWND sender) {
    return SendCopyData(channel_->window(), sender, answer.data(), static_cast<DWORD>(answer.size()));
  };
  HWND foreign = CreateForeignWindow();
  if (foreign != nullptr) {
    EXPECT_EQ(send_from(foreign), FALSE) << "a window of another process";
    DestroyWindow(foreign);
  }

  HWND old_ipc = simulator_->ipc_window();
  HWND old_main = simulator_->main_window();
  simulator_->Stop();
  ASSERT_TRUE(simulator_->Start());
  // The restart must give a new IPC window, otherwise the checks on the old window prove nothing.
  ASSERT_NE(simulator_->ipc_window(), old_ipc);
  EXPECT_EQ(send_from(old_ipc), FALSE) << "the remembered window, destroyed";
  EXPECT_EQ(send_from(old_main), FALSE) << "the old main window, destroyed";
  EXPECT_EQ(reply.calls, 0);
  // The new main window passes even though the channel remembered only the old one.
  EXPECT_EQ(send_from(simulator_->main_window()), TRUE) << "the restarted messenger, not remembered yet";
  EXPECT_EQ(reply.calls, 1);
}

TEST_F(ChannelTest, ProcessIdOfAMessengerThatEndedIsNotTheMessenger) {
  Reply answered;
  ASSERT_TRUE(channel_->Request("SELECT_CONTACTS", kRequestContent, Capture(&answered)));
  ASSERT_EQ(answered.calls, 1);
  Reply reply;
  const std::int64_t id = PendingRequest(&reply);
  const std::string answer = WriteAnswer(id, "SELECT_CONTACTS", 0, "", EncryptContent(kKey, kContactsReply));
  DWORD messenger_process = 0;
  // The messenger's process id is recorded before it is stopped, so a new window can be made under
  // that id.
  ASSERT_NE(GetWindowThreadProcessId(simulator_->ipc_window(), &messenger_process), 0u);
  simulator_->Stop();
  // Another process that got the ended messenger's id.
  HWND same_id = CreateWindowOfProcess(messenger_process);
  // Skipped where a chosen process id cannot be had.
  if (same_id == nullptr) GTEST_SKIP() << "process ids cannot be chosen here";
  EXPECT_EQ(SendCopyData(channel_->window(), same_id, answer.data(), static_cast<DWORD>(answer.size())), FALSE);
  DestroyWindow(same_id);
  EXPECT_EQ(reply.calls, 0);
  // The request stays pending after the refusal.
  EXPECT_EQ(channel_->PendingCount(), 1u);
}

// Token soup: every prefix of the grammar the decoder might trip on. The
// respids it can produce (0, -1, 700.0, 1.5, strings) never equal a
// request id, so no callback may run.
TEST_F(ChannelTest, RandomEnvelopesNeverReachACallback) {
  Reply reply;
  PendingRequest(&reply);
  int pushes = 0;
  // A push handler is registered as well; no random text may reach it either.
  channel_->Launch("SCHEMA_SELECT_CONTACTS", [&](const std::string&) { ++pushes; }, nullptr);
  // The tokens include JSON punctuation, field names, a NUL escape, a lone surrogate escape, a raw
  // 0xff byte and one valid encrypted empty object, so some texts decrypt.
  const std::vector<std::string> tokens = {
      "{", "}", "[", "]", ":", ",", "\"respid\"", "\"content\"", "\"command\"", "\"error_code\"", "0", "-1",
      "7e2", "1.5", "null", "true", "\"SELECT_CONTACTS\"", "\"x\"", "\"\\u0000\"", "\"\\ud800\"", "\xff", " ",
      "\"QUJDRA==\"", "\"" + EncryptContent(kKey, "{}") + "\""};
  // The fixed seed makes the 3000 texts the same on every run, so a failure can be reproduced.
  std::uint32_t state = 12345;
  auto next = [&state] {
    // A linear congruential step mod 2^32 through unsigned wraparound; the low 8 bits are dropped
    // because they repeat with a short period.
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    // Each text is 0 to 39 tokens long, so the empty text is among them.
    const std::uint32_t length = next() % 40;
    for (std::uint32_t t = 0; t < length; ++t) text += tokens[next() % tokens.size()];
    // Each text goes both straight to OnMessage and through the window, covering both ways in.
    channel_->OnMessage(text);
    simulator_->SendToApp(text);
  }
  EXPECT_EQ(reply.calls, 0);
  EXPECT_EQ(pushes, 0);
  // The one real request is still the only one pending after all 3000 texts.
  EXPECT_EQ(channel_->PendingCount(), 1u);
}

}  // namespace
}  // namespace channel_test
