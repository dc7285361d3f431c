/*
 * Turns the demo's events into plain lines on standard output, each flushed as soon as it is
 * written. Step numbers the steps from a counter it increments. Verdict compares an outcome with
 * its expectation through Meets, prints one verdict line and keeps a row for each step. Summary
 * later prints those rows as a table and folds them into a single pass or fail. Wire renders
 * recording lines, which are JSON objects holding a direction and an envelope, as one short line
 * each.
 */
#include "report.h"

#include <cstdio>

#include <rapidjson/document.h>

namespace host_demo {
namespace {

void Print(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  // Whoever watches the demo (or pipes it) sees each line as it happens.
  std::fflush(stdout);
}

std::string Pad(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// "-> GET_KEYCODE reqid 1" / "<- answer to reqid 1 (GET_KEYCODE), envelope error_code 0".
std::string WireLine(const std::string& record) {
  rapidjson::Document document;
  document.Parse(record.c_str());
  // A record that is not a JSON object, or lacks "dir" or "envelope", becomes a placeholder line
  // instead of stopping the report.
  if (document.HasParseError() || !document.IsObject()) return "?? unreadable recording line";
  const auto dir = document.FindMember("dir");
  const auto envelope = document.FindMember("envelope");
  if (dir == document.MemberEnd() || !dir->value.IsString() || envelope == document.MemberEnd()) {
    return "?? unreadable recording line";
  }
  // Any direction other than "in" is shown as outbound, with the "<- " arrow.
  const bool inbound = std::string(dir->value.GetString()) == "in";
  const std::string arrow = inbound ? "-> " : "<- ";
  if (!envelope->value.IsObject()) return arrow + "(not a JSON object)";
  const auto& e = envelope->value;
  // A member that is missing or has the wrong type reads as "" or 0, so an answer without "respid"
  // prints as reqid 0.
  const auto text = [&](const char* key) -> std::string {
    const auto member = e.FindMember(key);
    return member != e.MemberEnd() && member->value.IsString() ? member->value.GetString() : "";
  };
  const auto number = [&](const char* key) -> long long {
    const auto member = e.FindMember(key);
    return member != e.MemberEnd() && member->value.IsInt64() ? member->value.GetInt64() : 0;
  };
  const std::string command = text("command");
  if (inbound) return arrow + command + "  reqid " + std::to_string(number("reqid"));
  // This outbound command is shown as the messenger announcing itself rather than as an answer, so
  // no respid is printed for it.
  if (command == "SCHEMA_SELECT_CONTACTS") return arrow + command + "  (the messenger announces itself)";
  return arrow + "answer to reqid " + std::to_string(number("respid")) + " (" + command +
         "), envelope error_code " + std::to_string(number("error_code"));
}

}  // namespace

std::string DescribeOutcome(const Outcome& outcome) {
  if (outcome.codes.empty()) return "no answer";
  std::string text;
  // Codes are joined in the order they arrived, for example {48004, 0} gives "48004 then 0".
  for (const auto code : outcome.codes) text += (text.empty() ? "" : " then ") + std::to_string(code);
  return text;
}

void Report::Heading(const std::string& text) { Print(text); }

void Report::Note(const std::string& text) { Print("    " + text); }

void Report::Step(const std::string& title) {
  Print("");
  Print("[" + std::to_string(++steps_) + "] " + title);
}

// `who` is padded to 5 columns so the texts line up under one another; a longer `who` is kept
// whole.
void Report::Line(const char* who, const std::string& text) { Print("    " + Pad(who, 5) + " " + text); }

void Report::Wire(const std::vector<std::string>& records) {
  for (const auto& record : records) Line("wire", WireLine(record));
}

void Report::Code(const char* who, const std::string& what, std::int64_t code, const std::string& message) {
  std::string line = what + ": " + std::to_string(code) + " (" + DescribeCode(code) + ")";
  if (!message.empty()) line += ", message \"" + message + "\"";
  Line(who, line);
}

void Report::Verdict(StepId step, const Outcome& outcome, const Expectation& expected) {
  const bool ok = Meets(outcome, expected);
  Row row{step, ok, DescribeOutcome(outcome), DescribeExpectation(expected)};
  // Meets counts an unchecked outcome as met, so its row is ok and both of its columns just read
  // "done".
  if (!outcome.checked) {
    row.got = "done";
    row.wanted = "done";
    Line("=>", "done (nothing comes back for this one)");
  } else if (ok) {
    Line("=>", "as expected (" + row.wanted + ")");
  } else {
    Line("=>", "NOT AS EXPECTED: got " + row.got + ", wanted " + row.wanted);
  }
  rows_.push_back(row);
}

bool Report::Summary() {
  bool all = true;
  Print("");
  Print("Summary");
  for (const auto& row : rows_) {
    // `all` stays true only if every row is ok; with no rows at all, the summary reports success.
    all = all && row.ok;
    Print("    " + Pad(StepName(row.step), 12) + Pad(row.ok ? "ok" : "FAILED", 8) + "got " + Pad(row.got, 16) +
          "wanted " + row.wanted);
  }
  Print(all ? "Every step gave what it should." : "Some steps did not give what they should.");
  return all;
}

}  // namespace host_demo
