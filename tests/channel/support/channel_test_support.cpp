/*
 * Helpers for the channel tests, built on the Windows message API, the SDK's payload cipher and
 * rapidjson. Tests pump the calling thread's message queue so sent and posted window messages get
 * handled, and read the simulator's recorder to find what it received. They deliver raw bytes to a
 * window as WM_COPYDATA and build answer envelopes in the simulator's field order.
 */
#include "channel_test_support.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kelvo_sdk/cipher/payload_cipher.h"

namespace channel_test {

// The condition is checked before the deadline, so a done condition returns true even with a zero
// limit. Between checks the queue is pumped and the thread sleeps 1 ms; false comes only when the
// deadline passes with the condition still false.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpPending();
    if (done()) break;
    Sleep(1);
  }
  return true;
}

// A null window and a 0..0 filter remove every queued message for the calling thread without
// blocking, and return once the queue is empty.
void PumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Returns whatever the cipher wrote into a string that starts out empty.
std::string Encrypt(const std::string& key, const std::string& plaintext) {
  std::string encoded;
  kvapi::PayloadCipher cipher(key);
  cipher.Encrypt(plaintext, &encoded);
  return encoded;
}

// Walks the records from newest to oldest and stops at the first incoming one. It returns that
// record's reqid, or 0 if it does not parse or has no integer reqid; it does not look at older
// records. It also returns 0 when nothing came in.
std::int64_t LastRequestId(const messenger_sim::Simulator& simulator) {
  const auto& records = simulator.recorder().records();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->direction != messenger_sim::Direction::kIn) continue;
    rapidjson::Document document;
    document.Parse(it->text.c_str());
    if (document.IsObject() && document.HasMember("reqid") && document["reqid"].IsInt64()) {
      return document["reqid"].GetInt64();
    }
    return 0;
  }
  return 0;
}

// Counts every incoming envelope; tests compare it before and after a request to see whether that
// request was sent.
std::size_t ReceivedCount(const messenger_sim::Simulator& simulator) {
  std::size_t count = 0;
  for (const auto& record : simulator.recorder().records()) {
    if (record.direction == messenger_sim::Direction::kIn) ++count;
  }
  return count;
}

// The COPYDATASTRUCT lives on this stack frame, which is enough only because SendMessageW does not
// return until the target has handled the message. The sender's handle goes in wParam and the tag
// in dwData.
LRESULT SendCopyData(HWND target, HWND sender, const char* bytes, DWORD size, ULONG_PTR tag) {
  COPYDATASTRUCT data = {};
  data.dwData = tag;
  data.cbData = size;
  data.lpData = const_cast<char*>(bytes);
  return SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
}

// Writes the keys in a fixed order (respid, command, error_code, error_message, content), and
// content goes in as a JSON string, not a nested object.
std::string AnswerEnvelope(std::int64_t respid, const std::string& command, const std::string& content,
                           std::int64_t error_code, const std::string& error_message) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("respid");
  writer.Int64(respid);
  writer.Key("command");
  writer.String(command.c_str());
  writer.Key("error_code");
  writer.Int64(error_code);
  writer.Key("error_message");
  writer.String(error_message.c_str());
  writer.Key("content");
  writer.String(content.c_str());
  writer.EndObject();
  return buffer.GetString();
}

}  // namespace channel_test
