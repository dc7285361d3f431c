#pragma once

// Starting the benchmark's peer processes (the simulator, the minimal
// answering peer): one way for both.

#include <windows.h>

#include <string>

namespace kelvo_bench {

// Starts `program` with `arguments`; on failure `why` names `what` and the
// system's error.
bool StartChildProcess(const std::wstring& program, const std::wstring& arguments, const char* what,
                       PROCESS_INFORMATION* process, std::string* why);

}  // namespace kelvo_bench
