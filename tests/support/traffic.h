#pragma once

// Reading what the simulated messenger received and sent, from its
// recording (its JSON lines, {"dir":..,"envelope":..}).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "messenger_sim/simulator.h"

namespace kvapi_test {

// One envelope the messenger received, its content in plain.
struct SentRequest {
  std::int64_t reqid = 0;
  std::string app_id;
  std::string command;
  std::string content;  // decrypted with the session key unless sent in plain
  std::vector<std::string> envelope_keys;
};

// The "in" envelopes of a recording, in order; encrypted contents are
// decrypted with `session_key`.
std::vector<SentRequest> ReceivedRequests(const std::string& json_lines, const std::string& session_key);
// The commands of the "out" envelopes.
std::vector<std::string> SentCommands(const std::string& json_lines);

// "reqid" of the simulator's last received envelope (0 when none).
std::int64_t LastRequestId(const messenger_sim::Simulator& simulator);
// Number of envelopes the simulator received.
std::size_t ReceivedCount(const messenger_sim::Simulator& simulator);

// Member names of a JSON object text, in order (empty for anything else).
std::vector<std::string> MemberNames(const std::string& json);

}  // namespace kvapi_test
