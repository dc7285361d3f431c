#pragma once

// The host's log. Modules ask for the current threshold first and print only
// lines whose level does not exceed it.

#include <string>

#include "base/base_export.h"

namespace base {
namespace log {

// The host's current threshold; a line of level L is wanted when L <= it.
QUORVIN_BASE_API int GetLogLevel();

// Accepts any thread. Null texts are taken as empty.
QUORVIN_BASE_API void PrintLog(const char* tag, const char* file, int line, const char* function,
                               int level, const std::string& message);

}  // namespace log
}  // namespace base
