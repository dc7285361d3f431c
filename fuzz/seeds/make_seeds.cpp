// Grows the seed corpora from a recorded conversation: a real client runs
// the handshake, the three selections, a launch and every misbehaviour of
// the simulated messenger; every envelope the simulator records is turned
// into seeds for the targets that read that kind of text. Files are named
// after a hash of their bytes, so running it again adds only what is new.
//
//   make_seeds <fuzz/corpus folder>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kelvo_sdk/client/client_impl.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/script.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/wire.h"

namespace {

namespace fs = std::filesystem;
using messenger_sim::Action;

class Delegate : public kvapi::ClientDelegate {
 public:
  std::shared_ptr<kvapi::ClientImpl> client;
  void SendHttpRequest(const kvapi::HttpRequest&, const std::function<void(const kvapi::HttpResponse&)>&) override {}
  void FetchSession(const std::string& code, const kvapi::Status&,
                    const std::function<bool(const std::string&)>&) override {
    if (!code.empty()) client->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(code));
  }
  void OnSessionKeyDidUpdate() override {}
  void OnKelvoLaunch() override {}
};

std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

class CorpusWriter {
 public:
  explicit CorpusWriter(fs::path root) : root_(std::move(root)) {}

  void Add(const std::string& target, const std::string& bytes) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    const fs::path folder = root_ / target;
    fs::create_directories(folder);
    const fs::path file = folder / ("sim-" + Hex64(hash));
    if (fs::exists(file)) return;
    std::ofstream(file, std::ios::binary) << bytes;
    ++written_;
  }
  int written() const { return written_; }

 private:
  fs::path root_;
  int written_ = 0;
};

std::string StringMember(const rapidjson::Value& object, const char* key) {
  auto it = object.FindMember(key);
  return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

std::string Write(const rapidjson::Document& document) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return buffer.GetString();
}

// One recorded envelope into seeds for every target that reads its kind.
void AddSeeds(const std::string& envelope, bool from_messenger, const std::string& key, CorpusWriter* corpus) {
  rapidjson::Document document;
  document.Parse(envelope.c_str());
  if (!document.IsObject()) return;
  const std::string command = StringMember(document, "command");
  const std::string content = StringMember(document, "content");
  const bool plain = messenger_sim::IsPlainCommand(command);
  std::string plaintext = content;
  if (!plain && !content.empty()) {
    plaintext = messenger_sim::DecryptText(key, content);
    corpus->Add("base64_fuzzer", content);
    corpus->Add("payload_cipher_fuzzer", std::string(1, '\1') + static_cast<char>(key.size()) + key + content);
  }
  if (!plaintext.empty()) {
    corpus->Add("json_readers_fuzzer", plaintext);
    corpus->Add("reply_parsers_fuzzer", plaintext);
  }
  corpus->Add("json_readers_fuzzer", envelope);
  if (!from_messenger) return;

  // As it came (mode 0), and re-shaped for the harness (mode 1): the
  // plaintext content, which the harness encrypts, answering its newest
  // pending request.
  corpus->Add("envelope_fuzzer", std::string(1, '\0') + envelope);
  auto respid = document.FindMember("respid");
  if (respid != document.MemberEnd() && command != "SCHEMA_SELECT_CONTACTS") respid->value.SetInt64(1);
  auto member = document.FindMember("content");
  if (member != document.MemberEnd() && !plain) member->value.SetString(plaintext.c_str(), document.GetAllocator());
  corpus->Add("envelope_fuzzer", std::string(1, '\1') + Write(document));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  CorpusWriter corpus(argv[1]);
  messenger_sim::Simulator simulator;
  simulator.Start();
  // Launches succeed; the simulator itself comes back up and announces.
  messenger_sim::MessengerRunner launcher;
  launcher.RegisterScheme(messenger_sim::LaunchTarget::kNothing);

  Delegate delegate;
  delegate.client = std::make_shared<kvapi::ClientImpl>(&delegate);
  auto& client = *delegate.client;
  kvapi::Config config;
  config.appid = "app-seed";
  config.open_userid = "ou-alice";
  config.signature = "sig";
  config.noncestr = "nonce";
  config.timestamp = 1700000000;
  client.Init(config);

  kvapi::KVKSelectPrivilegedContactReq privileged;
  privileged.selected_open_user_ids = {"ou-bob"};
  privileged.selected_tickets = {"tk-1"};
  kvapi::KVKSelectUserDialTicketReq dial;
  dial.login_open_userid = "ou-alice";
  dial.meeting_id = "m-1";
  auto all_three = [&] {
    client.SelectContact(config, [](kvapi::Status, const std::vector<kvapi::ContactNode>&) {});
    client.SelectPrivilegedContact(privileged, [](const kvapi::Status&, kvapi::KVKSelectPrivilegedContactResp&) {});
    client.SelectUserDialTicket(dial, [](const kvapi::Status&, kvapi::KVKSelectUserDialTicketResp&) {});
  };
  all_three();
  const messenger_sim::Behaviour misbehaviours[] = {
      {Action::kEnvelopeError, 40001, "busy"}, {Action::kContentError, 5, "refused"},
      {Action::kUndecryptable, 0, ""},         {Action::kDuplicate, 0, ""},
      {Action::kLate, 0, ""},
  };
  for (const auto& behaviour : misbehaviours) {
    simulator.script().SetForNext(3, behaviour);
    all_three();
    simulator.FlushHeld();
  }
  // A launch: the messenger is gone, the client starts it, it announces itself.
  simulator.Stop();
  client.SelectContact(config, [](kvapi::Status, const std::vector<kvapi::ContactNode>&) {});
  messenger_sim::PumpPending();
  simulator.Start();
  simulator.Announce();
  messenger_sim::PumpPending();

  const std::string key = simulator.session_key();
  for (const auto& record : simulator.recorder().records()) {
    AddSeeds(record.text, record.direction == messenger_sim::Direction::kOut, key, &corpus);
  }
  std::printf("%zu envelopes recorded, %d new seeds\n", simulator.recorder().records().size(), corpus.written());
  return 0;
}
