/*
 * Reads the simulator's recording, one JSON object per line, into RecordedLine entries. A line
 * must parse as an object with a "dir" of "in" or "out" and an "envelope" member. A line that
 * fails any check is noted in problems with its number and reason, then skipped, and reading goes
 * on. Object envelopes are re-serialised as compact JSON and marked as objects. String envelopes
 * keep their raw bytes, and any other JSON value is kept as compact text without the object mark.
 */
#include "recording.h"

#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace kvtrace {
namespace {

std::string CompactText(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

Recording ReadRecording(std::istream& input) {
  Recording recording;
  std::string line;
  // Blank lines are counted too, so the numbers in problems and line_number match the file's own
  // line numbers.
  int number = 0;
  while (std::getline(input, line)) {
    ++number;
    // Whitespace-only lines, including a lone CR from CRLF files, are skipped without a problem.
    if (IsBlank(line)) continue;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(line.data(), line.size());
    const auto problem = [&](const char* why) {
      recording.problems.push_back("line " + std::to_string(number) + ": " + why);
    };
    if (document.HasParseError() || !document.IsObject()) {
      problem("not a JSON object");
      continue;
    }
    const auto dir = document.FindMember("dir");
    const auto envelope = document.FindMember("envelope");
    if (dir == document.MemberEnd() || !dir->value.IsString()) {
      problem("no \"dir\"");
      continue;
    }
    const std::string direction = dir->value.GetString();
    if (direction != "in" && direction != "out") {
      problem("\"dir\" is neither \"in\" nor \"out\"");
      continue;
    }
    if (envelope == document.MemberEnd()) {
      problem("no \"envelope\"");
      continue;
    }
    RecordedLine record;
    record.line_number = number;
    record.inbound = direction == "in";
    // Only this branch sets envelope_is_object, and the trace parses only such envelopes; the
    // other two branches end up reported as unreadable.
    if (envelope->value.IsObject()) {
      record.envelope = CompactText(envelope->value);
      record.envelope_is_object = true;
    } else if (envelope->value.IsString()) {
      record.envelope.assign(envelope->value.GetString(), envelope->value.GetStringLength());
    } else {
      // A number, array, boolean or null envelope is kept as its JSON text, e.g. 42 becomes "42".
      record.envelope = CompactText(envelope->value);
    }
    recording.lines.push_back(std::move(record));
  }
  return recording;
}

Recording ReadRecordingText(const std::string& text) {
  std::istringstream input(text);
  return ReadRecording(input);
}

}  // namespace kvtrace
