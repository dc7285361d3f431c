// The receive path from the window procedure on: a client with both session
// keys set and requests of every kind pending, fed arbitrary bytes as
// answers. Each input is delivered one of four ways:
//   0  raw bytes as WM_COPYDATA from the messenger's window;
//   1  the bytes as a JSON object whose "content" / "new_sk_content" the
//      harness first encrypts (with the current, the previous or an unknown
//      key) and whose small "respid" 1..16 it maps onto the newest requests
//      (of the envelope's command, when there are such), so that mutations
//      reach decryption, settling, routing and the reply parsers;
//   2  raw bytes straight into OnMessage (no window, no sender check);
//   3  raw bytes as WM_COPYDATA from another process's window: refused.
// Checked on every input: no callback runs twice, nothing reaches a
// callback from a foreign sender, an error carries no content, content is
// always a JSON object, and undecryptable content never comes back as
// plaintext.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kelvo_sdk/client/client_impl.h"
#include "kelvo_sdk/client/reply_parsers.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/json/json_reader.h"
#include "messenger_sim/copydata.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/window_system.h"
#include "messenger_sim/wire.h"
#include "support/fuzz_check.h"
#include "support/json_probe.h"

namespace {

using fuzz::NestingDepth;
using messenger_sim::EncryptContent;
using messenger_sim::SendCopyData;

const std::string kCurrentKey = "fuzz-current-session-key-0123456";
const std::string kPreviousKey = "fuzz-previous-key";
const std::string kUnknownKey = "a key the client never had";
constexpr std::size_t kPendingTarget = 8;
// Requests a respid slot of mode 1 may name, newest first.
constexpr std::size_t kRecent = 16;

struct Received {
  std::int64_t id;
  std::string command;
};

struct Counters {
  std::size_t callbacks = 0;
  std::size_t pushes = 0;
  std::size_t fetch_sessions = 0;
  std::size_t inits = 0;
};
Counters g_counters;

// What the delivered envelope carried, for the plaintext-fallback check.
struct Delivered {
  bool parsed = false;
  std::string command;
  std::string raw_content;
};
Delivered g_delivered;

class Delegate : public kvapi::ClientDelegate {
 public:
  void SendHttpRequest(const kvapi::HttpRequest&, const std::function<void(const kvapi::HttpResponse&)>&) override {}
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override {
    ++g_counters.fetch_sessions;
    FUZZ_CHECK(g_counters.fetch_sessions <= g_counters.inits, "more key codes than requests for them");
    if (status.error_code != 0) FUZZ_CHECK(code.empty(), "a failed key-code exchange carries no code");
    FUZZ_CHECK(check != nullptr, "the user check is always given");
  }
  void OnSessionKeyDidUpdate() override {}
  void OnKelvoLaunch() override {}
};

// Each callback may run once at most.
struct Once {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  void Called() const {
    FUZZ_CHECK(++*calls == 1, "a callback ran twice");
    ++g_counters.callbacks;
  }
};

void CheckContent(const kvapi::Status& status, const std::string& content) {
  if (status.error_code != 0) FUZZ_CHECK(content.empty(), "an error carries content");
  if (content.empty()) return;
  rapidjson::Document document(nullptr, kvapi::kJsonStackCapacity);
  FUZZ_CHECK(kvapi::ParseJson(content, &document), "content handed on is a JSON object");
  if (g_delivered.parsed && !kvapi::IsPlainCommand(g_delivered.command)) {
    FUZZ_CHECK(content != g_delivered.raw_content, "undecrypted content came back as plaintext");
  }
}

class Harness {
 public:
  Harness() : client_(std::make_shared<kvapi::ClientImpl>(&delegate_)) {
    // The messenger swallows every request, so that requests stay pending.
    messenger_.SetWindowSet(messenger_sim::WindowSet::kIpcOnly);
    messenger_.script().SetForCommand("*", {messenger_sim::Action::kNoAnswer, 0, ""});
    messenger_.Start();
    Init();
    RestoreKeys();
    ipc().Launch(kvapi::kCommandSchemaSelectContacts,
                 [this](const std::string&) {
                   ++g_counters.pushes;
                   // As the client's retry does: a new request from inside the dispatch.
                   Issue(0);
                 },
                 nullptr);
  }

  kvapi::ClientIpc& ipc() { return *client_->GetIpc(); }
  HWND messenger_window() const { return messenger_.ipc_window(); }
  HWND foreign_window() const { return foreign_window_; }

  // The newest requests the messenger received, oldest first (at most
  // kRecent). Only what it recorded since the last call is read, and the
  // recording is emptied now and then so that it stays small.
  const std::deque<Received>& Recent() {
    const auto& records = messenger_.recorder().records();
    for (; read_ < records.size(); ++read_) {
      messenger_sim::IncomingRequest request;
      if (records[read_].direction != messenger_sim::Direction::kIn ||
          !messenger_sim::ReadRequest(records[read_].text, &request) || request.reqid == 0) {
        continue;
      }
      recent_.push_back({request.reqid, request.command});
      if (recent_.size() > kRecent) recent_.pop_front();
    }
    if (records.size() > 1024) {
      messenger_.recorder().Clear();
      read_ = 0;
    }
    return recent_;
  }

  void RestoreKeys() {
    ipc().SetRenewalSwitch(false);
    client_->SetSessionKey(kPreviousKey);
    client_->SetSessionKey(kCurrentKey);
  }

  void TopUp() {
    for (int guard = 0; ipc().PendingCount() < kPendingTarget && guard < 32; ++guard) Issue(next_kind_++);
  }

  // One request of each kind in turn; some callbacks start another request.
  void Issue(unsigned kind) {
    Once once;
    switch (kind % 6) {
      case 0:
        client_->SelectContact(kvapi::Config(), [this, once](kvapi::Status status,
                                                            const std::vector<kvapi::ContactNode>& contacts) {
          once.Called();
          if (status.error_code != 0) FUZZ_CHECK(contacts.empty(), "an error carries contacts");
          if (reenter_) Issue(1);
        });
        break;
      case 1: {
        kvapi::KVKSelectPrivilegedContactReq request;
        request.selected_open_user_ids = {"ou-a", "ou-b"};
        client_->SelectPrivilegedContact(request, [once](const kvapi::Status& status,
                                                         kvapi::KVKSelectPrivilegedContactResp& resp) {
          once.Called();
          FUZZ_CHECK(resp.error_code == kvapi::NarrowErrorCode(status.error_code), "the record's code is the status's");
          if (resp.error_code != 0) FUZZ_CHECK(resp.open_user_id_list.empty(), "an error carries ids");
        });
        break;
      }
      case 2:
        client_->SelectUserDialTicket(kvapi::KVKSelectUserDialTicketReq(),
                                      [once](const kvapi::Status& status, kvapi::KVKSelectUserDialTicketResp& resp) {
                                        once.Called();
                                        FUZZ_CHECK(resp.error_code == kvapi::NarrowErrorCode(status.error_code),
                                                   "the record's code is the status's");
                                        if (resp.error_code != 0) FUZZ_CHECK(resp.selected_ticket.empty(), "ticket");
                                      });
        break;
      case 3:
        Init();
        break;
      default: {
        static const char* const kCommands[] = {kvapi::kCommandOpenExistedChatWithMsg,
                                                kvapi::kCommandJsApiTransfer, kvapi::kCommandSelectContacts};
        ipc().Request(kCommands[(kind / 6) % 3], "{}", [once](kvapi::Status status, const std::string& content) {
          once.Called();
          CheckContent(status, content);
        });
        break;
      }
    }
  }

  void set_reenter(bool on) { reenter_ = on; }

 private:
  // Asks for a key code, as the host does at start and again later.
  void Init() {
    client_->Init(kvapi::Config{"fuzz-app", "ou-fuzz", "", "", "", 0});
    ++g_counters.inits;
  }

  messenger_sim::Simulator messenger_;
  HWND foreign_window_ = messenger_sim::CreateForeignWindow();
  std::deque<Received> recent_;
  std::size_t read_ = 0;  // records already read into recent_
  Delegate delegate_;
  std::shared_ptr<kvapi::ClientImpl> client_;
  unsigned next_kind_ = 0;
  bool reenter_ = false;
};

Harness& GetHarness() {
  static Harness* harness = new Harness();  // lives for the process
  return *harness;
}

// Mode 1: the input as a JSON object, made meaningful to the client.
// The id of the `slot`-th newest request (1 = newest) of that command, or of
// any command when none matches; 0 when there is none.
std::int64_t PendingId(const std::deque<Received>& recent, const std::string& command,
                       std::int64_t slot) {
  for (int pass = 0; pass < 2; ++pass) {
    std::int64_t seen = 0;
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
      if (pass == 0 && it->command != command) continue;
      if (++seen == slot) return it->id;
    }
  }
  return 0;
}

std::string Shape(const std::string& text, std::uint8_t flags, const std::deque<Received>& recent) {
  if (NestingDepth(text) > 64) return text;
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
  if (!document.IsObject()) return text;
  const std::string& key = (flags & 0x30) == 0x10 ? kPreviousKey : (flags & 0x30) == 0x20 ? kUnknownKey : kCurrentKey;
  auto& allocator = document.GetAllocator();
  std::string command;
  auto named = document.FindMember(kvapi::kKeyCommand);
  if (named != document.MemberEnd() && named->value.IsString()) command = named->value.GetString();
  for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
    const std::string name(it->name.GetString(), it->name.GetStringLength());
    if (name == kvapi::kKeyRespId && it->value.IsInt64()) {
      const std::int64_t slot = it->value.GetInt64();
      const std::int64_t id = slot >= 1 && slot <= 16 ? PendingId(recent, command, slot) : 0;
      if (id != 0) it->value.SetInt64(id);
    } else if ((name == kvapi::kKeyContent || name == kvapi::kKeyNewSkContent) && it->value.IsString()) {
      const std::string plain(it->value.GetString(), it->value.GetStringLength());
      it->value.SetString(EncryptContent(key, plain).c_str(), allocator);
    }
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  if (!document.Accept(writer)) return text;
  return std::string(buffer.GetString(), buffer.GetSize());
}

void NoteDelivered(const std::string& envelope) {
  g_delivered = Delivered();
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(envelope.c_str());
  if (!document.IsObject()) return;
  g_delivered.parsed = true;
  auto command = document.FindMember(kvapi::kKeyCommand);
  if (command != document.MemberEnd() && command->value.IsString()) {
    g_delivered.command.assign(command->value.GetString(), command->value.GetStringLength());
    g_delivered.command.resize(g_delivered.command.find('\0') == std::string::npos ? g_delivered.command.size()
                                                                                    : g_delivered.command.find('\0'));
  }
  auto content = document.FindMember(kvapi::kKeyContent);
  if (content != document.MemberEnd() && content->value.IsString()) {
    g_delivered.raw_content = content->value.GetString();  // cut at a zero byte, as the reader does
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& harness = GetHarness();
  harness.TopUp();

  fuzz::ByteReader input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::string bytes = input.Rest();
  const int mode = flags & 3;
  const bool twice = (flags & 4) != 0;
  harness.set_reenter((flags & 8) != 0);
  harness.ipc().SetRenewalSwitch((flags & 0x40) != 0);

  const std::string envelope = mode == 1 ? Shape(bytes, flags, harness.Recent()) : bytes;
  NoteDelivered(envelope);
  const Counters before = g_counters;
  for (int round = 0; round < (twice ? 2 : 1); ++round) {
    switch (mode) {
      case 0:
      case 1:
        SendCopyData(harness.ipc().window(), harness.messenger_window(), envelope);
        break;
      case 2:
        harness.ipc().OnMessage(envelope);
        break;
      default:
        SendCopyData(harness.ipc().window(), harness.foreign_window(), envelope);
        FUZZ_CHECK(g_counters.callbacks == before.callbacks && g_counters.pushes == before.pushes,
                   "a message from another process reached a callback");
        break;
    }
  }
  harness.RestoreKeys();
  return 0;
}
