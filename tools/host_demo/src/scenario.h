#pragma once

// A demo scenario: a file in the simulator's scenario language (read by the
// simulator as it stands) with extra lines for the demo host that start with
// "#!", which the simulator takes for comments:
//
//   #! title TEXT                  what the scenario shows
//   #! expect STEP CODE [CODE...]  the codes STEP's callback should hear, in order
//   #! expect STEP none            STEP should get no answer at all
//   #! at STEP LINE                a simulator line applied just before STEP
//   #! messenger down              the messenger is not running at the start
//   #! messenger not-installed     not running, and its URL scheme is not registered
//   #! host silent                 the host never answers the session-key request
//   #! link init-result N          what the link SDK's Init returns
//   #! link login-result N [TEXT]  the login result the link SDK delivers
//   #! link views-result N [TEXT]  the user-information-view result it delivers
//   #! link ticket TEXT | none     the ticket the host posts (none: an empty one)
//
// STEP is a name of steps.h. Steps without "expect" should give what the
// rest of the scenario implies: 0 for the session and the selections
// (48004 then 0 for the session when the messenger is down), and for the
// link steps what the link lines make the SDK answer.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "steps.h"

namespace host_demo {

struct LinkScript {
  int init_result = 0;
  int login_result = 0;
  std::string login_message;
  int views_result = 0;
  std::string views_message;
  std::string ticket = "lk-ticket-7f3a91";
};

struct DemoScenario {
  std::string path;   // empty: the plain demo
  std::string title;
  std::vector<std::string> simulator_lines;  // applied at the start, in order
  std::map<StepId, Expectation> expectations;
  std::vector<std::pair<StepId, std::string>> lines_before;  // "at" lines, in order
  bool messenger_down = false;
  bool messenger_not_installed = false;  // implies messenger_down
  bool host_silent = false;
  LinkScript link;
};

bool ParseDemoScenario(const std::string& text, DemoScenario* scenario, std::string* error);
bool LoadDemoScenario(const std::string& path, DemoScenario* scenario, std::string* error);

// What `step` should give under `scenario`.
Expectation ExpectedFor(StepId step, const DemoScenario& scenario);

}  // namespace host_demo
