#pragma once

// UTF-8 and the wide strings of the W functions, both ways. An empty or
// unconvertible text gives an empty one.

#include <string>

namespace messenger_sim {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace messenger_sim
