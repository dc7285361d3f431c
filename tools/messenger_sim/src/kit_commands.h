#pragma once

// What messenger_sim.exe does besides being the messenger: the commands of
// the developer kit (command_line.h). Each returns the exit status.

#include <string>

#include "messenger_sim/command_line.h"

namespace messenger_sim {

// A GUI program started from a console has no standard output of its own:
// write to the parent's console then. Redirected output is kept.
void UseParentConsoleIfNone();

int PrintHelp();
int PrintSessionKeyFor(const std::string& key_code);
int RegisterUrlSchemeForThisExecutable(const RunOptions& options);
int UnregisterUrlSchemeCommand();
int QuitRunningSimulator();

}  // namespace messenger_sim
