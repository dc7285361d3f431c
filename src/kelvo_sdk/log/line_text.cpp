/*
 * Formats each inserted value into fixed stack buffers with snprintf or to_chars, then appends the
 * text to the line's string.
 */
#include "kelvo_sdk/log/line_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace kelvo {
namespace logging {

LineText& LineText::operator<<(const char* text) {
  // A null text is written as "(null)", never read.
  if (text == nullptr) return *this << "(null)";
  return Append(text, std::strlen(text));
}

LineText& LineText::operator<<(double value) {
  char buffer[32];
  const int size = std::snprintf(buffer, sizeof(buffer), "%g", value);
  // snprintf returns the length it wanted; if that fills the buffer, only size minus one written
  // bytes are kept, and a negative result appends nothing.
  if (size > 0) Append(buffer, static_cast<std::size_t>(size) < sizeof(buffer) ? size : sizeof(buffer) - 1);
  return *this;
}

LineText& LineText::operator<<(const void* pointer) {
  // Room for "0x", two hex digits per pointer byte and the terminator: 19 bytes with 8-byte
  // pointers, zero-padded to 16 digits.
  char buffer[2 + 2 * sizeof(void*) + 1];
  const int size = std::snprintf(buffer, sizeof(buffer), "0x%0*llx", static_cast<int>(2 * sizeof(void*)),
                                 static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  if (size > 0) Append(buffer, static_cast<std::size_t>(size) < sizeof(buffer) ? size : sizeof(buffer) - 1);
  return *this;
}

LineText& LineText::Append(const char* data, std::size_t size) {
  text_.append(data, size);
  return *this;
}

LineText& LineText::AppendSigned(std::int64_t value) {
  // The widest 64-bit value, sign included, is 20 characters, so to_chars cannot run out of room
  // here.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return Append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

LineText& LineText::AppendUnsigned(std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return Append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace logging
}  // namespace kelvo
