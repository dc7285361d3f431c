#pragma once

// The text of one log line, built with the insertion operator. A formatter of
// our own rather than a string stream: the standalone library links its
// runtime statically, and iostreams alone would triple its size.

#include <cstdint>
#include <string>
#include <type_traits>

namespace kelvo {
namespace logging {

class LineText {
 public:
  LineText& operator<<(const char* text);
  LineText& operator<<(const std::string& text) { return Append(text.data(), text.size()); }
  LineText& operator<<(char c) { return Append(&c, 1); }
  LineText& operator<<(bool value) { return *this << (value ? "true" : "false"); }
  LineText& operator<<(double value);
  LineText& operator<<(const void* pointer);

  // Every integer type goes through one of two widths, sign kept.
  template <typename Int, typename std::enable_if<std::is_integral<Int>::value && std::is_signed<Int>::value &&
                                                      !std::is_same<Int, char>::value,
                                                  int>::type = 0>
  LineText& operator<<(Int value) {
    return AppendSigned(static_cast<std::int64_t>(value));
  }
  template <typename Int, typename std::enable_if<std::is_integral<Int>::value && std::is_unsigned<Int>::value &&
                                                      !std::is_same<Int, bool>::value && !std::is_same<Int, char>::value,
                                                  int>::type = 0>
  LineText& operator<<(Int value) {
    return AppendUnsigned(static_cast<std::uint64_t>(value));
  }

  const std::string& str() const { return text_; }

 private:
  LineText& Append(const char* data, std::size_t size);
  LineText& AppendSigned(std::int64_t value);
  LineText& AppendUnsigned(std::uint64_t value);

  std::string text_;
};

}  // namespace logging
}  // namespace kelvo
