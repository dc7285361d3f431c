/*
 * Keeps every envelope sent or received in memory and, while a file is open, appends each one to
 * it as a JSON line with "dir" ("in" or "out") and "envelope". The envelope is embedded as JSON
 * when it parses as an object nested no deeper than kMaxEmbeddedDepth. Otherwise it is written as
 * a string.
 */
#include "messenger_sim/recorder.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <utility>

namespace messenger_sim {
namespace {

// Writing a value back recurses once per level; deeper envelopes are
// recorded as text instead.
constexpr std::size_t kMaxEmbeddedDepth = 64;

bool NestsDeeperThan(const rapidjson::Value& root, std::size_t limit) {
  // Depth-first with an explicit stack, so checking a deeply nested document needs no recursion;
  // the root counts as depth 1.
  std::vector<std::pair<const rapidjson::Value*, std::size_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    const auto [value, depth] = stack.back();
    stack.pop_back();
    if (depth > limit) return true;
    if (value->IsObject()) {
      for (const auto& member : value->GetObject()) stack.push_back({&member.value, depth + 1});
    } else if (value->IsArray()) {
      for (const auto& element : value->GetArray()) stack.push_back({&element, depth + 1});
    }
  }
  return false;
}

}  // namespace

Recorder::~Recorder() { CloseFile(); }

bool Recorder::OpenFile(const std::string& path) {
  CloseFile();
  // Append mode keeps records from earlier runs in the file; a failed open leaves recording in
  // memory only.
  file_ = std::fopen(path.c_str(), "ab");
  return file_ != nullptr;
}

void Recorder::CloseFile() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void Recorder::Record(Direction direction, const std::string& envelope) {
  records_.push_back({direction, envelope});
  // Kept in memory even without a file, so the record lines can be served either way.
  if (file_ == nullptr) return;
  const std::string line = ToJsonLine(records_.back()) + "\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  // A trace tool may read the file while the messenger runs.
  std::fflush(file_);
}

std::string Recorder::ToJsonLine(const RecordedEnvelope& record) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("dir");
  writer.String(record.direction == Direction::kIn ? "in" : "out");
  writer.Key("envelope");
  rapidjson::Document parsed;
  // Parsed with an explicit length: a zero byte inside is not JSON.
  parsed.Parse<rapidjson::kParseIterativeFlag>(record.text.data(), record.text.size());
  // "[1]" parses but is not an object, so it is written as a string.
  if (!parsed.HasParseError() && parsed.IsObject() && !NestsDeeperThan(parsed, kMaxEmbeddedDepth)) {
    parsed.Accept(writer);
  } else {
    writer.String(record.text.data(), static_cast<rapidjson::SizeType>(record.text.size()));
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string Recorder::ToJsonLines() const {
  std::string lines;
  for (const auto& record : records_) lines += ToJsonLine(record) + "\n";
  return lines;
}

}  // namespace messenger_sim
