/*
 * Maps step ids to the names that scenario files use, judges outcomes against expectations and
 * puts result codes into words. One name table serves both directions, with StepName and
 * ParseStepName each doing a linear search over it.
 */
#include "steps.h"

#include "messenger_sim/picker.h"

namespace host_demo {
namespace {

struct StepNameEntry {
  StepId step;
  const char* name;
};

constexpr StepNameEntry kStepNames[] = {
    {StepId::kSession, "session"},      {StepId::kContacts, "contacts"},    {StepId::kPrivileged, "privileged"},
    {StepId::kDialTicket, "dial-ticket"}, {StepId::kLinkStart, "link-start"}, {StepId::kLinkLogin, "link-login"},
    {StepId::kLinkTicket, "link-ticket"}, {StepId::kLinkViews, "link-views"},
};

}  // namespace

const char* StepName(StepId step) {
  for (const auto& entry : kStepNames) {
    if (entry.step == step) return entry.name;
  }
  // An id missing from the table prints as "?".
  return "?";
}

bool ParseStepName(const std::string& name, StepId* step) {
  for (const auto& entry : kStepNames) {
    if (name == entry.name) {
      *step = entry.step;
      return true;
    }
  }
  return false;
}

bool Meets(const Outcome& outcome, const Expectation& expectation) {
  // An outcome that was not checked always meets its expectation.
  if (!outcome.checked) return true;
  // When no answer is expected, any received code is a failure.
  if (!expectation.answered) return outcome.codes.empty();
  // Order matters here: {0, 48004} does not meet {48004, 0}.
  return outcome.codes == expectation.codes;
}

std::string DescribeExpectation(const Expectation& expectation) {
  if (!expectation.answered) return "no answer";
  std::string text;
  for (const auto code : expectation.codes) text += (text.empty() ? "" : " then ") + std::to_string(code);
  return text;
}

std::string DescribeCode(std::int64_t code) {
  switch (code) {
    case 0:
      return "success";
    case 4:
      return "timeout, or the messenger's IPC window is missing";
    case 5:
      return "no ticket stored";
    case 100:
      return "link SDK failure";
    case 48004:
      return "messenger launched; the operation repeats once it is up";
    case 630001:
      return "no session key, or an answer with nothing readable in it";
    case 630004:
      return "no open user id";
    // This case uses the picker's constant rather than a literal number.
    case messenger_sim::kErrorSelectionCancelled:
      return "cancelled in the messenger's picker";
    case 630005:
      return "the messenger could not be started (not installed?)";
    case 630006:
      return "the messenger went away before answering";
    case 630007:
      return "replaced by a later operation while the messenger was starting";
    // Any code not listed here is described as passed through.
    default:
      return "passed through from the messenger or the link SDK";
  }
}

// Only the length is shown, never the content; "abc" gives "<redacted:3 bytes>".
std::string Mask(const std::string& secret) { return "<redacted:" + std::to_string(secret.size()) + " bytes>"; }

}  // namespace host_demo
