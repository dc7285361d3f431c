/*
 * Reads a demo scenario line by line. Each line loses a trailing carriage return and its leading
 * blanks. Lines starting with "#!" go to ParseDirective, other "#" lines and blank lines are
 * skipped, and everything else is kept, in file order, as a simulator line. The first bad
 * directive stops parsing with an error that names its line number. ExpectedFor then gives each
 * step either its explicit expect line or a default worked out from the messenger and link
 * settings.
 */
#include "scenario.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host_demo {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream input(line);
  std::vector<std::string> words;
  std::string word;
  while (input >> word) words.push_back(word);
  return words;
}

// The rest of `line` after its first `count` words.
std::string RestAfter(const std::string& line, std::size_t count) {
  // Skips blanks and then one word, `count` times, then skips the blanks after them. For " link
  // login-result 3 bad pin" with count 3 this gives "bad pin"; running out of words gives empty
  // text.
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return std::string();
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return std::string();
  }
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? std::string() : line.substr(at);
}

bool ParseCode(const std::string& word, std::int64_t* code) {
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str(), &end, 10);
  // An empty word is rejected, and so is a word with anything after the digits, such as "12x".
  if (word.empty() || *end != '\0') return false;
  *code = value;
  return true;
}

bool ParseInt(const std::string& word, int* value) {
  std::int64_t code = 0;
  // Only values that fit in an int are accepted.
  if (!ParseCode(word, &code) || code < -2147483647LL - 1 || code > 2147483647LL) return false;
  *value = static_cast<int>(code);
  return true;
}

bool ParseLink(const std::vector<std::string>& words, const std::string& line, LinkScript* link) {
  if (words.size() < 3) return false;
  const std::string& what = words[1];
  // init-result takes exactly one number, while login-result and views-result keep any text after
  // the number as their message.
  if (what == "init-result") return words.size() == 3 && ParseInt(words[2], &link->init_result);
  if (what == "login-result") {
    link->login_message = RestAfter(line, 3);
    return ParseInt(words[2], &link->login_result);
  }
  if (what == "views-result") {
    link->views_message = RestAfter(line, 3);
    return ParseInt(words[2], &link->views_result);
  }
  if (what == "ticket" && words.size() == 3) {
    // "none" stores an empty ticket, which makes ExpectedFor default link-views to code 5.
    link->ticket = words[2] == "none" ? std::string() : words[2];
    return true;
  }
  return false;
}

bool ParseExpect(const std::vector<std::string>& words, DemoScenario* scenario) {
  StepId step;
  if (words.size() < 3 || !ParseStepName(words[1], &step)) return false;
  Expectation expectation;
  // Cleared so that only the codes listed on the line count.
  expectation.codes.clear();
  // "none" works only on its own; in "expect session 0 none", the word "none" fails ParseCode.
  if (words.size() == 3 && words[2] == "none") {
    expectation.answered = false;
  } else {
    for (std::size_t i = 2; i < words.size(); ++i) {
      std::int64_t code = 0;
      if (!ParseCode(words[i], &code)) return false;
      expectation.codes.push_back(code);
    }
  }
  // A later expect line for the same step replaces the earlier one.
  scenario->expectations[step] = expectation;
  return true;
}

// One "#!" line, without the marker.
bool ParseDirective(const std::string& line, DemoScenario* scenario) {
  const auto words = Words(line);
  if (words.empty()) return false;
  const std::string& verb = words[0];
  if (verb == "title") {
    scenario->title = RestAfter(line, 1);
    return true;
  }
  if (verb == "expect") return ParseExpect(words, scenario);
  if (verb == "at") {
    StepId step;
    if (words.size() < 3 || !ParseStepName(words[1], &step)) return false;
    // The size check ensures a word follows the step, so the stored simulator line is never empty.
    scenario->lines_before.emplace_back(step, RestAfter(line, 2));
    return true;
  }
  if (verb == "messenger" && words.size() == 2 && words[1] == "down") {
    scenario->messenger_down = true;
    return true;
  }
  if (verb == "messenger" && words.size() == 2 && words[1] == "not-installed") {
    // not-installed also sets messenger_down, so the session defaults apply to it as well.
    scenario->messenger_down = true;
    scenario->messenger_not_installed = true;
    return true;
  }
  if (verb == "host" && words.size() == 2 && words[1] == "silent") {
    scenario->host_silent = true;
    return true;
  }
  if (verb == "link") return ParseLink(words, line, &scenario->link);
  return false;
}

}  // namespace

bool ParseDemoScenario(const std::string& text, DemoScenario* scenario, std::string* error) {
  std::istringstream input(text);
  std::string line;
  int number = 0;
  while (std::getline(input, line)) {
    ++number;
    // Removes the carriage return left by CRLF files; the file is read in binary mode, so it is
    // still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    // A directive counts only when "#!" comes first after the leading blanks.
    if (line.compare(start, 2, "#!") == 0) {
      if (!ParseDirective(line.substr(start + 2), scenario)) {
        *error = "line " + std::to_string(number) + ": not a demo line: " + line;
        return false;
      }
      continue;
    }
    // Plain comments are dropped here, so the simulator sees neither these nor the directives.
    if (line[start] == '#') continue;
    scenario->simulator_lines.push_back(line.substr(start));
  }
  return true;
}

bool LoadDemoScenario(const std::string& path, DemoScenario* scenario, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // The path is recorded before parsing, so it stays set even if parsing fails.
  scenario->path = path;
  return ParseDemoScenario(text.str(), scenario, error);
}

Expectation ExpectedFor(StepId step, const DemoScenario& scenario) {
  // An explicit expect line always takes precedence over the defaults below.
  if (const auto found = scenario.expectations.find(step); found != scenario.expectations.end()) {
    return found->second;
  }
  Expectation expectation;
  switch (step) {
    case StepId::kSession:
      // When the messenger is down, the session first hears 48004 (messenger launched) and then 0
      // once the operation repeats.
      if (scenario.messenger_down) expectation.codes = {48004, 0};
      break;
    case StepId::kLinkStart:
      // Any nonzero init result is expected to surface as 100; for example, init-result 7 gives
      // {100}.
      expectation.codes = {scenario.link.init_result == 0 ? 0 : 100};
      break;
    case StepId::kLinkLogin:
      expectation.codes = {scenario.link.login_result};
      break;
    case StepId::kLinkViews:
      // With no ticket stored, link-views expects 5 whatever views-result says.
      expectation.codes = {scenario.link.ticket.empty() ? 5 : scenario.link.views_result};
      break;
    // Every other step keeps the default-constructed Expectation.
    default:
      break;
  }
  return expectation;
}

}  // namespace host_demo
