#pragma once

// The messenger simulator's recording: one JSON object per line,
//   {"dir":"in"|"out","envelope":E}
// where E is the envelope object itself, or the received bytes as a JSON
// string when they were not a JSON object. "in" is what the messenger
// received (the library's requests), "out" what it sent.

#include <istream>
#include <string>
#include <vector>

namespace kvtrace {

struct RecordedLine {
  int line_number = 0;
  bool inbound = false;  // "in": from the library to the messenger
  // The envelope as compact JSON text when it was an object, else the raw
  // bytes as recorded.
  std::string envelope;
  bool envelope_is_object = false;
};

struct Recording {
  std::vector<RecordedLine> lines;
  // Lines that were not records at all (line number and why); they are
  // reported, not fatal, since a recording may be cut off mid-line.
  std::vector<std::string> problems;
};

Recording ReadRecording(std::istream& input);
Recording ReadRecordingText(const std::string& text);

}  // namespace kvtrace
