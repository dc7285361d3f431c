#pragma once

// What the demo prints: one block per step, saying what the host asked,
// what came back and what the codes mean. Plain ASCII, one thought a line.

#include <cstdint>
#include <string>
#include <vector>

#include "steps.h"

namespace host_demo {

class Report {
 public:
  void Heading(const std::string& text);
  void Note(const std::string& text);
  // "[n] title", starting a step.
  void Step(const std::string& title);
  // One line of a step; `who` says which side speaks: "host", "sdk",
  // "link", "wire", "msgr".
  void Line(const char* who, const std::string& text);
  // Recording lines, shortened to command, id and envelope code.
  void Wire(const std::vector<std::string>& records);
  // A code the host received, in words.
  void Code(const char* who, const std::string& what, std::int64_t code, const std::string& message);
  // The verdict of a step.
  void Verdict(StepId step, const Outcome& outcome, const Expectation& expected);
  // The closing table; true when every step met its expectation.
  bool Summary();

 private:
  struct Row {
    StepId step;
    bool ok;
    std::string got;
    std::string wanted;
  };
  int steps_ = 0;
  std::vector<Row> rows_;
};

// "0 then 48004", or "no answer".
std::string DescribeOutcome(const Outcome& outcome);

}  // namespace host_demo
