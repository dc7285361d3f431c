// The line language shared by scenario files and control messages
// (README.md lists it).

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "messenger_sim/simulator.h"

namespace messenger_sim {
namespace {

// Words separated by white space. By hand, like the file reading below: the
// stream library would more than double messenger_sim.exe, which ships
// standalone.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Only non-empty runs become words, so leading, trailing or repeated spaces add nothing; "  a
    // b " gives {"a","b"}.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The next line of `file` without its "\n"; false at the end.
bool ReadLine(std::FILE* file, std::string* line) {
  line->clear();
  char chunk[256];
  // Each call reads at most 255 bytes, so a longer line is assembled over several chunks until its
  // newline arrives.
  while (std::fgets(chunk, sizeof(chunk), file) != nullptr) {
    line->append(chunk);
    if (!line->empty() && line->back() == '\n') {
      line->pop_back();
      return true;
    }
  }
  // A last line without a newline still counts; an empty read at the end of the file stops the
  // loop.
  return !line->empty();
}

// The words from `first` on, joined by single spaces (an error message).
std::string JoinFrom(const std::vector<std::string>& words, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += words[i];
  }
  return text;
}

bool ParseInt64(const std::string& text, std::int64_t* value) {
  // Needed because an empty string would pass the end check below: strtoll leaves end at the
  // terminator.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // errno catches out-of-range values, and a non-terminator at end rejects trailing characters
  // such as "12x"; strtoll itself accepts leading spaces and a sign.
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  *value = parsed;
  return true;
}

bool Fail(std::string* reply, const std::string& why) {
  if (reply != nullptr) *reply = why;
  return false;
}

// ACTION [CODE [MESSAGE...]] starting at words[first].
bool ParseBehaviour(const std::vector<std::string>& words, std::size_t first, Behaviour* behaviour,
                    std::string* reply) {
  if (first >= words.size()) return Fail(reply, "missing action");
  if (!ParseAction(words[first], &behaviour->action)) return Fail(reply, "unknown action: " + words[first]);
  // The code is optional: when it is absent, error_code keeps whatever value behaviour already
  // held.
  if (first + 1 < words.size() && !ParseInt64(words[first + 1], &behaviour->error_code)) {
    return Fail(reply, "bad error code: " + words[first + 1]);
  }
  // Past the end of words this is empty, so "ACTION 40010" gives the code 40010 and an empty
  // message.
  behaviour->error_message = JoinFrom(words, first + 2);
  return true;
}

}  // namespace

bool Simulator::Apply(const std::string& line, std::string* reply) {
  if (reply != nullptr) reply->clear();
  const std::vector<std::string> words = Split(line);
  // Blank lines and lines whose first word starts with '#' succeed and change nothing; Split never
  // yields an empty first word.
  if (words.empty() || words[0][0] == '#') return true;
  const std::string& verb = words[0];
  const std::size_t count = words.size();
  std::int64_t number = 0;

  // Each verb matches only with its exact word count; a wrong count or an unparsable number falls
  // through to the final "cannot apply" error.
  if (verb == "key" && count == 2) {
    TrustSessionKey(words[1]);
  } else if (verb == "login" && count == 2) {
    AddLogin(words[1]);
  } else if (verb == "contact" && count >= 3) {
    directory_.Add({words[1], words[2], JoinFrom(words, 3)});
  } else if (verb == "clear-contacts" && count == 1) {
    directory_.Clear();
  } else if (verb == "ticket" && count == 2) {
    directory_.set_ticket(words[1]);
  } else if (verb == "expires-in" && count == 2 && ParseInt64(words[1], &number)) {
    directory_.set_expires_in(static_cast<std::int32_t>(number));
  } else if (verb == "on" && count >= 3) {
    Behaviour behaviour;
    if (!ParseBehaviour(words, 2, &behaviour, reply)) return false;
    script_.SetForCommand(words[1], behaviour);
  } else if (verb == "next" && count >= 3 && ParseInt64(words[1], &number) && number > 0) {
    Behaviour behaviour;
    if (!ParseBehaviour(words, 2, &behaviour, reply)) return false;
    script_.SetForNext(static_cast<std::size_t>(number), behaviour);
  } else if (verb == "clear-script" && count == 1) {
    script_.Clear();
  } else if (verb == "windows" && count == 2) {
    if (words[1] == "ipc") {
      SetWindowSet(WindowSet::kIpcOnly);
    } else if (words[1] == "main") {
      SetWindowSet(WindowSet::kMainOnly);
    } else if (words[1] == "both") {
      SetWindowSet(WindowSet::kBoth);
    } else {
      return Fail(reply, "windows takes ipc, main or both");
    }
  } else if (verb == "picker" && count == 2 && (words[1] == "on" || words[1] == "off")) {
    // An empty Picker means no picker, so "off" clears it; "on" fails wherever MakeWindowPicker
    // returns an empty one, as on the in-process window system.
    Picker picker = words[1] == "on" ? MakeWindowPicker() : Picker();
    if (words[1] == "on" && !picker) return Fail(reply, "no picker windows in this build");
    set_picker(std::move(picker));
  } else if (verb == "announce" && count == 2 && (words[1] == "on" || words[1] == "off")) {
    set_announce(words[1] == "on");
  } else if (verb == "late-ms" && count == 2 && ParseInt64(words[1], &number) && number >= 0) {
    set_late_delay(std::chrono::milliseconds(number));
  } else if (verb == "record" && count == 2) {
    // OpenFile closes any earlier record file first, so a failed open also ends recording to the
    // old file.
    if (!recorder_.OpenFile(words[1])) return Fail(reply, "cannot open " + words[1]);
  } else if (verb == "announce-now" && count == 1) {
    if (!Announce()) return Fail(reply, "no library window");
  } else if (verb == "flush" && count == 1) {
    const std::size_t sent = FlushHeld();
    // The reply is the number of held answers sent, as decimal text.
    if (reply != nullptr) *reply = std::to_string(sent);
  } else if (verb == "records" && count == 1) {
    if (reply != nullptr) *reply = recorder_.ToJsonLines();
  } else if (verb == "clear-records" && count == 1) {
    recorder_.Clear();
  } else if (verb == "stats" && count == 1) {
    if (reply != nullptr) {
      *reply = "{\"requests\":" + std::to_string(requests_received_) + ",\"held\":" + std::to_string(held_.size()) +
               ",\"records\":" + std::to_string(recorder_.records().size()) + "}";
    }
  } else if (verb == "quit" && count == 1) {
    // Without a handler, "quit" still succeeds but does nothing.
    if (quit_handler_) quit_handler_();
  } else {
    return Fail(reply, "cannot apply: " + line);
  }
  return true;
}

bool Simulator::LoadScenario(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Fail(error, "cannot open " + path);
  std::string line;
  for (int number = 1; ReadLine(file, &line); ++number) {
    // Strips a carriage return, so files with CRLF line ends apply the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string why;
    if (!Apply(line, &why)) {
      std::fclose(file);
      return Fail(error, "line " + std::to_string(number) + ": " + why);
    }
  }
  std::fclose(file);
  return true;
}

}  // namespace messenger_sim
