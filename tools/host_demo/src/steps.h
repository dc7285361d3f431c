#pragma once

// The steps the demo host runs, what each should give, and what it gave.

#include <cstdint>
#include <string>
#include <vector>

namespace host_demo {

enum class StepId {
  kSession,     // identity (560400-560402), PrepareSession, auth code, 560403
  kContacts,    // SelectContact
  kPrivileged,  // SelectPrivilegedContant
  kDialTicket,  // SelectUserDialTicket
  kLinkStart,   // InitSDK, link event 1
  kLinkLogin,   // link event 0
  kLinkTicket,  // link event 3
  kLinkViews,   // GetUserInfoViews
};

constexpr StepId kAllSteps[] = {StepId::kSession,   StepId::kContacts,  StepId::kPrivileged,
                                StepId::kDialTicket, StepId::kLinkStart, StepId::kLinkLogin,
                                StepId::kLinkTicket, StepId::kLinkViews};

// The name scenarios use: "session", "contacts", "privileged", "dial-ticket",
// "link-start", "link-login", "link-ticket", "link-views".
const char* StepName(StepId step);
bool ParseStepName(const std::string& name, StepId* step);

// What a step should give: the codes its callback hears, in order (the
// session callback may hear more than one), or no answer at all.
struct Expectation {
  bool answered = true;
  std::vector<std::int64_t> codes{0};
};

// What a step gave.
struct Outcome {
  std::vector<std::int64_t> codes;
  bool checked = true;  // false for steps with nothing to check (the ticket)
};

bool Meets(const Outcome& outcome, const Expectation& expectation);
std::string DescribeExpectation(const Expectation& expectation);

// Words for a code the host sees.
std::string DescribeCode(std::int64_t code);

// "<redacted:N bytes>": secrets never appear in the demo's output.
std::string Mask(const std::string& secret);

}  // namespace host_demo
