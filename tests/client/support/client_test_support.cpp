/*
 * Helpers the client tests share: a bounded Windows message pump, an observer that records its
 * notifications, a replaceable time source, and readers that turn a recorder's JSON lines into the
 * envelopes the messenger saw. ReceivedRequests and SentCommands both go through ForEachRecord,
 * which skips any line that is not an object with "dir" and an object "envelope". Encrypt and
 * AnswerEnvelope build what the messenger would send, so a test can forge replies. Each
 * CountingClock shares the counter g_clock_next, so a second clock resets the count and the first
 * one's destructor uninstalls the source for both.
 */
#include "client_test_support.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sstream>

#include "kelvo_sdk/cipher/payload_cipher.h"
#include "kelvo_sdk/client/unix_time.h"

namespace client_test {
namespace {

// The next value CountingNow hands out, shared by every CountingClock.
std::int64_t g_clock_next = 0;

// Post-increment: a clock built with 100 yields 100, then 101, then 102.
std::int64_t CountingNow() { return g_clock_next++; }

std::string Decrypt(const std::string& key, const std::string& encoded) {
  std::string plaintext;
  kvapi::PayloadCipher cipher(key);
  // A failed decryption yields an empty string, so a test sees empty content rather than
  // ciphertext.
  if (!cipher.Decrypt(encoded, &plaintext)) return std::string();
  return plaintext;
}

// Calls `visit` with the direction and envelope of every JSON line.
template <typename Visit>
void ForEachRecord(const std::string& json_lines, Visit visit) {
  std::istringstream lines(json_lines);
  for (std::string line; std::getline(lines, line);) {
    rapidjson::Document record;
    record.Parse(line.c_str());
    if (!record.IsObject() || !record.HasMember("dir") || !record.HasMember("envelope")) continue;
    const auto& envelope = record["envelope"];
    if (!envelope.IsObject()) continue;
    visit(std::string(record["dir"].GetString()), envelope);
  }
}

std::string StringMember(const rapidjson::Value& object, const char* key) {
  if (!object.HasMember(key) || !object[key].IsString()) return std::string();
  // The length is passed so content with embedded NUL bytes stays whole; a missing or non-string
  // member gives an empty string.
  return std::string(object[key].GetString(), object[key].GetStringLength());
}

}  // namespace

kvapi::Config SampleConfig() {
  kvapi::Config config;
  config.appid = "app-kv";
  config.open_userid = "ou-alice";
  config.signature = "sig-1";
  config.state = "";
  config.noncestr = "nonce-1";
  config.timestamp = 1700000000;
  return config;
}

void PumpPending() {
  MSG message;
  // Bounded: a message that keeps posting itself cannot hold a test.
  for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The deadline is checked only between rounds, so a call can overrun `limit` by one pump and one
// millisecond; it returns true at once when done() already holds.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpPending();
    // Sleeps only while still not done, so a condition the pump just met returns without the extra
    // millisecond.
    if (!done()) Sleep(1);
  }
  return true;
}

void RecordingObserver::FetchSession(const std::string& code, const kvapi::Status& status,
                                     const std::function<bool(const std::string&)>& check) {
  // Recorded before on_fetch runs, so a hook can read sessions.back().
  sessions.push_back(SessionNotice{code, status, check});
  if (on_fetch) on_fetch();
}

void RecordingObserver::OnKelvoLaunch() { ++launches; }

CountingClock::CountingClock(std::int64_t first) {
  // Reset before the source is installed so the first read returns `first`.
  g_clock_next = first;
  kvapi::SetUnixTimeSource(&CountingNow);
}

// Uninstalls the counting source when the clock goes out of scope.
CountingClock::~CountingClock() { kvapi::SetUnixTimeSource(nullptr); }

std::vector<SentRequest> ReceivedRequests(const std::string& json_lines, const std::string& session_key) {
  std::vector<SentRequest> requests;
  ForEachRecord(json_lines, [&](const std::string& direction, const rapidjson::Value& envelope) {
    // Only envelopes the messenger received become requests.
    if (direction != "in") return;
    SentRequest request;
    // reqid stays 0 when the member is missing or not a 64-bit integer.
    if (envelope.HasMember("reqid") && envelope["reqid"].IsInt64()) request.reqid = envelope["reqid"].GetInt64();
    request.app_id = StringMember(envelope, "app_id");
    request.command = StringMember(envelope, "command");
    const std::string content = StringMember(envelope, "content");
    // GET_KEYCODE content is taken as sent; every other command's content is decrypted and becomes
    // empty when that fails.
    request.content = request.command == "GET_KEYCODE" ? content : Decrypt(session_key, content);
    for (auto it = envelope.MemberBegin(); it != envelope.MemberEnd(); ++it) {
      // Keys are kept in document order so a test can check the envelope's exact layout.
      request.envelope_keys.emplace_back(it->name.GetString());
    }
    requests.push_back(std::move(request));
  });
  return requests;
}

std::vector<std::string> SentCommands(const std::string& json_lines) {
  std::vector<std::string> commands;
  ForEachRecord(json_lines, [&](const std::string& direction, const rapidjson::Value& envelope) {
    // An "out" envelope without a command still adds an empty string, so the count matches the
    // envelopes sent.
    if (direction == "out") commands.push_back(StringMember(envelope, "command"));
  });
  return commands;
}

std::vector<std::string> MemberNames(const std::string& json) {
  std::vector<std::string> names;
  rapidjson::Document document;
  document.Parse(json.c_str());
  // Arrays, scalars and unparsable text all give an empty list.
  if (!document.IsObject()) return names;
  for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) names.emplace_back(it->name.GetString());
  return names;
}

std::string Encrypt(const std::string& key, const std::string& plaintext) {
  std::string encoded;
  kvapi::PayloadCipher cipher(key);
  cipher.Encrypt(plaintext, &encoded);
  return encoded;
}

std::string AnswerEnvelope(std::int64_t respid, const std::string& command, const std::string& content,
                           std::int64_t error_code, const std::string& error_message) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // Members are written in a fixed order: respid, command, error_code, error_message, content;
  // content goes in as given, so a caller encrypts it with Encrypt first when the answer must be
  // encrypted.
  writer.StartObject();
  writer.Key("respid");
  writer.Int64(respid);
  writer.Key("command");
  writer.String(command.c_str(), static_cast<rapidjson::SizeType>(command.size()));
  writer.Key("error_code");
  writer.Int64(error_code);
  writer.Key("error_message");
  writer.String(error_message.c_str(), static_cast<rapidjson::SizeType>(error_message.size()));
  writer.Key("content");
  writer.String(content.c_str(), static_cast<rapidjson::SizeType>(content.size()));
  writer.EndObject();
  return buffer.GetString();
}

}  // namespace client_test
