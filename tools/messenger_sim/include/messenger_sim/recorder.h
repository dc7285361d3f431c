#pragma once

// Every envelope the simulated messenger receives and sends, in order, in
// memory and optionally appended to a file as JSON lines:
//   {"dir":"in","envelope":{...}}
// "envelope" is the envelope itself when it is a JSON object, else the
// received bytes as a JSON string.

#include <cstdio>
#include <string>
#include <vector>

namespace messenger_sim {

enum class Direction { kIn, kOut };

struct RecordedEnvelope {
  Direction direction;
  std::string text;
};

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Appends to `path` from now on (creates it). False when it cannot be opened.
  bool OpenFile(const std::string& path);
  void CloseFile();
  // Whether records also go to a file (which cannot take one back).
  bool writing_file() const { return file_ != nullptr; }

  void Record(Direction direction, const std::string& envelope);
  const std::vector<RecordedEnvelope>& records() const { return records_; }
  void Clear() { records_.clear(); }
  // Takes back the last record (in memory only: see writing_file).
  void DropLast() {
    if (!records_.empty()) records_.pop_back();
  }

  // One line of the file format, without the line end.
  static std::string ToJsonLine(const RecordedEnvelope& record);
  // Every record in memory as JSON lines, each ended by "\n".
  std::string ToJsonLines() const;

 private:
  std::vector<RecordedEnvelope> records_;
  std::FILE* file_ = nullptr;
};

}  // namespace messenger_sim
