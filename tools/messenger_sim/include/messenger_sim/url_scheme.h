#pragma once

// Making "kelvo:" URLs start the simulator: on Windows by registering the
// executable as the scheme's handler in the registry (what an installed
// messenger does), elsewhere by handing the URL to an in-process simulator.

#include <string>

namespace messenger_sim {

class Simulator;

#if defined(_WIN32)
// HKEY_CLASSES_ROOT\kelvo with an empty "URL Protocol" value, and
// HKEY_CLASSES_ROOT\kelvo\shell\open\command = "<exe_path>" "%1".
bool RegisterUrlScheme(const std::wstring& exe_path);
// Removes HKEY_CLASSES_ROOT\kelvo; true when it is gone afterwards.
bool UnregisterUrlScheme();
// messenger_sim.exe in the folder of the running executable.
std::wstring SimulatorExecutablePath();
// Ends a simulator running in another process: asks it to quit, terminates
// it when it has not left within a few seconds, and waits for its end.
// Returns false only when one is still there afterwards.
bool EndSimulatorProcess();
#else
// Opening a "kelvo:" URL runs simulator->OnLaunch(url) on the next pump of
// the thread that opened it. The simulator must outlive the registration.
void InstallUrlHandler(Simulator* simulator);
void RemoveUrlHandler();
#endif

}  // namespace messenger_sim
