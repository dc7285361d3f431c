/*
 * Maps actions to their text spellings in both directions and keeps a script of behaviours. A
 * queue serves the next requests in order. Only when it is empty do rules keyed by command apply,
 * with the kAnyCommand rule as fallback.
 */
#include "messenger_sim/script.h"

#include <utility>

namespace messenger_sim {
namespace {

struct ActionSpelling {
  Action action;
  const char* name;
};

// One table serves both directions, so a spelling added here is both printed and parsed.
constexpr ActionSpelling kSpellings[] = {
    {Action::kAnswer, "answer"},
    {Action::kEnvelopeError, "envelope-error"},
    {Action::kContentError, "content-error"},
    {Action::kUndecryptable, "undecryptable"},
    {Action::kNoAnswer, "no-answer"},
    {Action::kLate, "late"},
    {Action::kDuplicate, "duplicate"},
};

}  // namespace

const char* ActionName(Action action) {
  for (const auto& spelling : kSpellings) {
    if (spelling.action == action) return spelling.name;
  }
  // An action missing from the table prints as "answer".
  return "answer";
}

// The match is exact and case-sensitive; on no match *action is left unchanged.
bool ParseAction(const std::string& name, Action* action) {
  for (const auto& spelling : kSpellings) {
    if (name == spelling.name) {
      *action = spelling.action;
      return true;
    }
  }
  return false;
}

void Script::SetForCommand(const std::string& command, Behaviour behaviour) {
  by_command_[command] = std::move(behaviour);
}

void Script::SetForNext(std::size_t count, Behaviour behaviour) {
  // Each queued copy is used up by one request; a count of zero queues nothing.
  for (std::size_t i = 0; i < count; ++i) next_.push_back(behaviour);
}

void Script::Clear() {
  next_.clear();
  by_command_.clear();
}

Behaviour Script::Take(const std::string& command) {
  // Queued behaviours win over every command rule: with two queued, the first two requests get
  // them in order and the third falls to by_command_.
  if (!next_.empty()) {
    Behaviour behaviour = std::move(next_.front());
    next_.pop_front();
    return behaviour;
  }
  auto rule = by_command_.find(command);
  if (rule == by_command_.end()) rule = by_command_.find(kAnyCommand);
  if (rule != by_command_.end()) return rule->second;
  // With no rule at all, the request gets a default-constructed Behaviour.
  return Behaviour{};
}

}  // namespace messenger_sim
