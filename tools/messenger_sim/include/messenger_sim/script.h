#pragma once

// How the simulated messenger treats the requests it receives: answer
// normally, or misbehave in one of the ways the library must survive.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace messenger_sim {

enum class Action {
  kAnswer,         // the normal answer
  kEnvelopeError,  // "error_code"/"error_message" in the envelope, empty content
  kContentError,   // status 0 in the envelope, {"error_code","error_message"} as content
  kUndecryptable,  // content the library cannot decrypt (not JSON, for plain commands)
  kNoAnswer,       // nothing is sent back
  kLate,           // the answer is held until a flush (or its delay, in the executable)
  kDuplicate,      // the answer is sent twice with the same "respid"
};

// Scenario spelling: "answer", "envelope-error", "content-error",
// "undecryptable", "no-answer", "late", "duplicate".
const char* ActionName(Action action);
bool ParseAction(const std::string& name, Action* action);

struct Behaviour {
  Action action = Action::kAnswer;
  std::int64_t error_code = 0;  // for the two error actions
  std::string error_message;
};

class Script {
 public:
  // Any command; used when no rule is set for the command itself.
  static constexpr const char* kAnyCommand = "*";

  // Every request of `command` (or kAnyCommand) from now on.
  void SetForCommand(const std::string& command, Behaviour behaviour);
  // The next `count` requests, whatever their command; such rules come first
  // and queue up behind each other.
  void SetForNext(std::size_t count, Behaviour behaviour);
  void Clear();

  // The behaviour for one request; consumes one of the "next" rules.
  Behaviour Take(const std::string& command);

 private:
  std::deque<Behaviour> next_;
  std::map<std::string, Behaviour> by_command_;
};

}  // namespace messenger_sim
