/*
 * Turns recorded simulator traffic into values that tests can check. ForEachRecord splits the JSON
 * lines and skips any line that is not an object with "dir" and an object "envelope". It hands
 * each remaining direction and envelope to a visitor, on which ReceivedRequests and SentCommands
 * are built, reading string fields through StringMember. LastRequestId and ReceivedCount instead
 * read a live Simulator's recorder.
 */
#include "support/traffic.h"

#include <rapidjson/document.h>

#include <sstream>

#include "messenger_sim/wire.h"

namespace kvapi_test {
namespace {

// Calls `visit` with the direction and envelope of every JSON line.
template <typename Visit>
void ForEachRecord(const std::string& json_lines, Visit visit) {
  std::istringstream lines(json_lines);
  // getline removes the newline, and each line is parsed on its own, so one malformed line does
  // not stop the rest.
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
  // A member that is absent or not a string reads as empty rather than failing.
  if (!object.HasMember(key) || !object[key].IsString()) return std::string();
  // Passing the length keeps strings with embedded NUL bytes whole.
  return std::string(object[key].GetString(), object[key].GetStringLength());
}

}  // namespace

std::vector<SentRequest> ReceivedRequests(const std::string& json_lines, const std::string& session_key) {
  std::vector<SentRequest> requests;
  ForEachRecord(json_lines, [&](const std::string& direction, const rapidjson::Value& envelope) {
    if (direction != "in") return;
    SentRequest request;
    // reqid stays 0 when it is missing or not a 64-bit integer.
    if (envelope.HasMember("reqid") && envelope["reqid"].IsInt64()) request.reqid = envelope["reqid"].GetInt64();
    request.app_id = StringMember(envelope, "app_id");
    request.command = StringMember(envelope, "command");
    const std::string content = StringMember(envelope, "content");
    request.content =
        messenger_sim::IsPlainCommand(request.command) ? content : messenger_sim::DecryptText(session_key, content);
    // Member names are kept in document order, so tests can check exactly which keys an envelope
    // carried.
    for (auto it = envelope.MemberBegin(); it != envelope.MemberEnd(); ++it) {
      request.envelope_keys.emplace_back(it->name.GetString());
    }
    requests.push_back(std::move(request));
  });
  return requests;
}

std::vector<std::string> SentCommands(const std::string& json_lines) {
  std::vector<std::string> commands;
  ForEachRecord(json_lines, [&](const std::string& direction, const rapidjson::Value& envelope) {
    if (direction == "out") commands.push_back(StringMember(envelope, "command"));
  });
  return commands;
}

std::int64_t LastRequestId(const messenger_sim::Simulator& simulator) {
  const auto& records = simulator.recorder().records();
  // Walks backwards to the newest incoming record and parses only that one; if it cannot be read
  // the result is 0, with no search further back.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->direction != messenger_sim::Direction::kIn) continue;
    messenger_sim::IncomingRequest request;
    return messenger_sim::ReadRequest(it->text, &request) ? request.reqid : 0;
  }
  return 0;
}

std::size_t ReceivedCount(const messenger_sim::Simulator& simulator) {
  std::size_t count = 0;
  for (const auto& record : simulator.recorder().records()) {
    if (record.direction == messenger_sim::Direction::kIn) ++count;
  }
  return count;
}

std::vector<std::string> MemberNames(const std::string& json) {
  std::vector<std::string> names;
  rapidjson::Document document;
  document.Parse(json.c_str());
  if (!document.IsObject()) return names;
  for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) names.emplace_back(it->name.GetString());
  return names;
}

}  // namespace kvapi_test
