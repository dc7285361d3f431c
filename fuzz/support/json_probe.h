#pragma once

// Looking at JSON the way the library's readers must: the first member of
// a name (duplicates allowed), and how deep a text nests.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include <rapidjson/document.h>

namespace fuzz {

// The first member whose name is exactly `key` (length and bytes).
inline const rapidjson::Value* FirstMember(const rapidjson::Value& value, const char* key) {
  if (!value.IsObject()) return nullptr;
  const std::size_t length = std::strlen(key);
  for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
    if (it->name.GetStringLength() == length && std::memcmp(it->name.GetString(), key, length) == 0) {
      return &it->value;
    }
  }
  return nullptr;
}

// Deepest bracket nesting, ignoring strings (an over-estimate is fine).
inline std::size_t NestingDepth(const std::string& text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  for (char c : text) {
    if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}

}  // namespace fuzz
