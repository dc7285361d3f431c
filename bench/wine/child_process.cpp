/*
 * Starts a child process with CreateProcessW; on failure it writes the child's name and the system
 * error code into `*why`.
 */
#include "child_process.h"

namespace kelvo_bench {

bool StartChildProcess(const std::wstring& program, const std::wstring& arguments, const char* what,
                       PROCESS_INFORMATION* process, std::string* why) {
  // The program is quoted because it is the command line's first token, and its path may hold
  // spaces.
  std::wstring command = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, process)) {
    return true;
  }
  *why = std::string("cannot start ") + what + " (error " + std::to_string(GetLastError()) + ")";
  return false;
}

}  // namespace kelvo_bench
