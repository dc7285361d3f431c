// Base64 coding against a plain reference written from the documented
// rules: the table-driven decoder with its eight-character fast path must
// agree with a character-at-a-time walk on every input, and encoding must
// round-trip any bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kelvo_sdk/cipher/base64.h"
#include "support/fuzz_check.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::uint32_t SixBits(unsigned char c) {
  for (std::uint32_t v = 0; v < 64; ++v) {
    if (static_cast<unsigned char>(kAlphabet[v]) == c) return v;
  }
  return 0;
}

std::string ReferenceDecode(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char chars[4];
    int count = 0;
    while (count < 4 && i < text.size()) {
      const auto c = static_cast<unsigned char>(text[i++]);
      if (c == '\r' || c == '\n') continue;
      chars[count++] = c;
    }
    if (count == 0) break;
    for (int k = count; k < 4; ++k) chars[k] = '=';
    const std::uint32_t group =
        (SixBits(chars[0]) << 18) | (SixBits(chars[1]) << 12) | (SixBits(chars[2]) << 6) | SixBits(chars[3]);
    out += static_cast<char>(group >> 16);
    if (chars[2] != '=') {
      out += static_cast<char>(group >> 8);
      if (chars[3] != '=') out += static_cast<char>(group);
    }
  }
  return out;
}

std::string ReferenceEncode(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // Decoding: same bytes as the reference, and the output-parameter form
  // must not be confused by what the output held before.
  const std::string decoded = kvapi::Base64Decode(input);
  FUZZ_CHECK(decoded == ReferenceDecode(input), "decoder disagrees with the reference");
  std::string reused(size % 37, 'x');
  kvapi::Base64Decode(input.data(), input.size(), &reused);
  FUZZ_CHECK(reused == decoded, "decoding into a used string differs");
  FUZZ_CHECK(decoded.size() <= (size + 3) / 4 * 3, "more bytes than characters allow");

  // Encoding any bytes: the reference text, and back to the same bytes.
  const std::string encoded = kvapi::Base64Encode(input);
  FUZZ_CHECK(encoded == ReferenceEncode(input), "encoder disagrees with the reference");
  FUZZ_CHECK(kvapi::Base64Decode(encoded) == input, "encode/decode round trip lost bytes");
  return 0;
}
