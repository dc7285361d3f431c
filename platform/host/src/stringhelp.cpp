/*
 * Converts UTF-8 bytes to a wide string, replacing each bad byte with U+FFFD and splitting code
 * points above U+FFFF into surrogate pairs when wchar_t is 16 bits.
 */
#include "util/stringhelp.h"

#include <cstdint>

namespace util {
namespace stringhelp {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[*pos]; advances *pos past it, or past
// one byte when the sequence is invalid.
char32_t DecodeOne(const std::string& text, std::size_t* pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*pos);
  int extra = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++*pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++*pos;
    return kReplacement;
  }
  // Needs bytes pos through pos+extra. If the whole text is E2 82, then 0+2 >= 2 gives one U+FFFD;
  // the byte 82 is then read on its own and gives a second.
  if (*pos + extra >= text.size()) {  // truncated sequence
    ++*pos;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(*pos + i);
    if ((next & 0xC0) != 0x80) {
      ++*pos;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the minimum of 0x80), values past U+10FFFF,
  // and surrogate code points.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++*pos;
    return kReplacement;
  }
  *pos += extra + 1;
  return code;
}

}  // namespace

std::wstring StringToWString(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t code = DecodeOne(text, &pos);
    if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
      // For U+1F600, v is 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is
      // 0xDC00 + 0x200 = 0xDE00.
      const char32_t v = code - 0x10000;
      wide.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(code));
    }
  }
  return wide;
}

}  // namespace stringhelp
}  // namespace util
