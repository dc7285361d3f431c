#pragma once

// Shared by the client tests (in-process and across processes): a bounded
// message pump, an observer that records what it is told, a clock that
// counts, and readers of what the messenger received.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelvo_sdk/kv_client_wrapper.h"

namespace client_test {

// The identity every test configures; "ou-alice" is a contact of the
// simulator's directory.
kvapi::Config SampleConfig();

// Dispatches what is queued for this thread now (PeekMessageW /
// DispatchMessageW; the stand-in runs launch handlers inside the peek).
void PumpPending();
// Dispatches until done() holds or `limit` passes; returns done().
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

struct SessionNotice {
  std::string code;
  kvapi::Status status;
  std::function<bool(const std::string&)> check;
};

class RecordingObserver : public KVClinetWrapperEvent {
 public:
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnKelvoLaunch() override;

  std::vector<SessionNotice> sessions;
  int launches = 0;
  // Runs inside FetchSession, after it was recorded.
  std::function<void()> on_fetch;
};

// While alive, "request_time" reads first, first + 1, first + 2, ...
class CountingClock {
 public:
  explicit CountingClock(std::int64_t first);
  ~CountingClock();
  CountingClock(const CountingClock&) = delete;
  CountingClock& operator=(const CountingClock&) = delete;
};

// One envelope the messenger received, its content in plain.
struct SentRequest {
  std::int64_t reqid = 0;
  std::string app_id;
  std::string command;
  std::string content;  // decrypted with the session key unless sent in plain
  std::vector<std::string> envelope_keys;
};

// The "in" envelopes of a recorder's JSON lines ({"dir":..,"envelope":..}),
// in order; encrypted contents are decrypted with `session_key`.
std::vector<SentRequest> ReceivedRequests(const std::string& json_lines, const std::string& session_key);
// The same for the "out" envelopes' commands.
std::vector<std::string> SentCommands(const std::string& json_lines);

// Member names of a JSON object text, in order (empty for anything else).
std::vector<std::string> MemberNames(const std::string& json);

// Content encrypted as the messenger does it.
std::string Encrypt(const std::string& key, const std::string& plaintext);

// One answer envelope as the messenger writes it.
std::string AnswerEnvelope(std::int64_t respid, const std::string& command, const std::string& content,
                           std::int64_t error_code = 0, const std::string& error_message = std::string());

}  // namespace client_test
