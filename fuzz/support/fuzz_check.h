#pragma once

// What every fuzz target shares: a check that stops the run with a message
// (libFuzzer then keeps the input as a crash), and a reader that takes the
// input apart into small decisions and byte strings.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition, what)                                                   \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, #condition, \
                   what);                                                             \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace fuzz {

// Consumes the input from the front; past the end every read gives zeros
// and empty strings, so a target never has to test for the end itself.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t remaining() const { return size_ - offset_; }
  bool empty() const { return offset_ >= size_; }

  std::uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
  bool Bool() { return (Byte() & 1) != 0; }
  std::uint32_t Uint32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return value;
  }
  std::int64_t Int64() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | Byte();
    return static_cast<std::int64_t>(value);
  }
  // A string of up to `max_size` bytes, its length taken from the input.
  std::string String(std::size_t max_size) {
    const std::size_t wanted = Byte() % (max_size + 1);
    return Take(wanted);
  }
  std::string Take(std::size_t count) {
    count = std::min(count, remaining());
    std::string out(reinterpret_cast<const char*>(data_ + offset_), count);
    offset_ += count;
    return out;
  }
  std::string Rest() { return Take(remaining()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace fuzz
