#pragma once

#include <string>

#include "base/base_export.h"

namespace util {
namespace stringhelp {

// Widens UTF-8 text; bytes that are not valid UTF-8 become U+FFFD. On
// Windows characters beyond the BMP become surrogate pairs.
QUORVIN_BASE_API std::wstring StringToWString(const std::string& text);

}  // namespace stringhelp
}  // namespace util
