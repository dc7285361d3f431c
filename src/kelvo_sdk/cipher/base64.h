#pragma once

// Base64 with the standard alphabet and "=" padding, no line breaks.

#include <cstddef>
#include <string>

namespace kvapi {

std::string Base64Encode(const void* bytes, std::size_t size);
std::string Base64Encode(const std::string& bytes);
// Replaces `*text`, reusing its capacity.
void Base64Encode(const void* bytes, std::size_t size, std::string* text);

// Tolerant decoding that never fails and never reads past `size`:
// - CR and LF are skipped wherever they stand, also inside a quartet;
// - every other character belongs to a quartet; characters outside the
//   alphabet (including "=" in the first two places) count as 0;
// - the first two characters of a quartet always give one byte; a third
//   that is not "=" gives a second; only then a fourth that is not "=" gives
//   a third;
// - a final quartet cut short by the end of the text is read as if padded
//   with "=": 1 or 2 characters give one byte, 3 give two.
std::string Base64Decode(const char* text, std::size_t size);
std::string Base64Decode(const std::string& text);
// Replaces `*bytes`, reusing its capacity.
void Base64Decode(const char* text, std::size_t size, std::string* bytes);

}  // namespace kvapi
