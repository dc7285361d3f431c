#include "kelvo_sdk/cipher/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kvapi {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters per 12 input bits: one lookup instead of two.
// Stored in memory order (first character first) as two chars.
struct CharPairTable {
  std::array<char, 2 * 4096> pairs{};
  constexpr CharPairTable() {
    for (int i = 0; i < 4096; ++i) {
      pairs[2 * i] = kAlphabet[i >> 6];
      pairs[2 * i + 1] = kAlphabet[i & 63];
    }
  }
};
constexpr CharPairTable kPairs;

// Decoding tables, one per position in a quartet. Each holds the
// character's share of the quartet's three bytes, laid out little-endian
// (first byte lowest), so the OR of four entries is ready to store.
// Characters that need attention (CR, LF, "=") carry kSpecial; other
// foreign characters are 0.
constexpr std::uint32_t kSpecial = 0x80000000u;

struct DecodeTables {
  std::array<std::uint32_t, 256> at[4]{};
  constexpr DecodeTables() {
    for (int position = 0; position < 4; ++position) {
      for (int c = 0; c < 256; ++c) at[position][c] = 0;
      for (std::uint32_t v = 0; v < 64; ++v) {
        std::uint32_t share = 0;
        switch (position) {
          case 0: share = v << 2; break;
          case 1: share = (v >> 4) | ((v & 15) << 12); break;
          case 2: share = ((v >> 2) << 8) | ((v & 3) << 22); break;
          default: share = v << 16; break;
        }
        at[position][static_cast<unsigned char>(kAlphabet[v])] = share;
      }
      at[position]['\r'] = kSpecial;
      at[position]['\n'] = kSpecial;
      at[position]['='] = kSpecial;
    }
  }
};
constexpr DecodeTables kDecode;

// The values of kAlphabet, 0 for every other character.
struct SixBitTable {
  std::array<std::uint8_t, 256> value{};
  constexpr SixBitTable() {
    for (int v = 0; v < 64; ++v) value[static_cast<unsigned char>(kAlphabet[v])] = static_cast<std::uint8_t>(v);
  }
};
constexpr SixBitTable kSixBits;

// Value without position; "=" and line breaks here are plain foreign
// characters worth 0.
inline std::uint32_t SixBits(unsigned char c) { return kSixBits.value[c]; }

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

inline std::uint64_t LoadBigEndian64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return kLittleEndian ? __builtin_bswap64(v) : v;
}

inline void StoreLittleEndian64(char* p, std::uint64_t v) {
  if (!kLittleEndian) v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

inline void StoreLittleEndian32(char* p, std::uint32_t v) {
  if (!kLittleEndian) v = __builtin_bswap32(v);
  std::memcpy(p, &v, sizeof v);
}

inline bool IsLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

// Reads one quartet starting at `p`, skipping line breaks inside it, and
// appends its bytes at `out`. Returns the position after the quartet; a
// quartet cut short by `end` is read as if padded with "=".
const unsigned char* DecodeSlowQuartet(const unsigned char* p, const unsigned char* end,
                                       char*& out) {
  int chars[4];
  int count = 0;
  while (count < 4 && p < end) {
    const unsigned char c = *p++;
    if (IsLineBreak(c)) continue;
    chars[count++] = c;
  }
  for (int i = count; i < 4; ++i) chars[i] = '=';
  const std::uint32_t group = (SixBits(static_cast<unsigned char>(chars[0])) << 18) |
                              (SixBits(static_cast<unsigned char>(chars[1])) << 12) |
                              (SixBits(static_cast<unsigned char>(chars[2])) << 6) |
                              SixBits(static_cast<unsigned char>(chars[3]));
  *out++ = static_cast<char>(group >> 16);
  if (chars[2] != '=') {
    *out++ = static_cast<char>(group >> 8);
    if (chars[3] != '=') *out++ = static_cast<char>(group);
  }
  return p;
}

}  // namespace

void Base64Encode(const void* bytes, std::size_t size, std::string* text) {
  text->resize((size + 2) / 3 * 4);
  if (size == 0) return;
  const auto* in = static_cast<const unsigned char*>(bytes);
  char* out = &(*text)[0];
  const char* pairs = kPairs.pairs.data();

  std::size_t i = 0;
  // Six bytes at a time through one 64-bit load; the two extra bytes read
  // are inside the input.
  for (; i + 8 <= size; i += 6, out += 8) {
    const std::uint64_t group = LoadBigEndian64(in + i);
    std::memcpy(out, pairs + 2 * (group >> 52), 2);
    std::memcpy(out + 2, pairs + 2 * ((group >> 40) & 0xFFF), 2);
    std::memcpy(out + 4, pairs + 2 * ((group >> 28) & 0xFFF), 2);
    std::memcpy(out + 6, pairs + 2 * ((group >> 16) & 0xFFF), 2);
  }
  for (; i + 3 <= size; i += 3, out += 4) {
    const std::uint32_t group = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(out, pairs + 2 * (group >> 12), 2);
    std::memcpy(out + 2, pairs + 2 * (group & 0xFFF), 2);
  }
  const std::size_t rest = size - i;
  if (rest == 1) {
    const std::uint32_t group = std::uint32_t{in[i]} << 16;
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 63];
    out[2] = '=';
    out[3] = '=';
  } else if (rest == 2) {
    const std::uint32_t group = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8);
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 63];
    out[2] = kAlphabet[(group >> 6) & 63];
    out[3] = '=';
  }
}

std::string Base64Encode(const void* bytes, std::size_t size) {
  std::string text;
  Base64Encode(bytes, size, &text);
  return text;
}

std::string Base64Encode(const std::string& bytes) { return Base64Encode(bytes.data(), bytes.size()); }

void Base64Decode(const char* text, std::size_t size, std::string* bytes) {
  // Every four characters give at most three bytes, a cut-short final
  // quartet at most two; the fast path stores eight bytes for six.
  bytes->resize(size / 4 * 3 + 8);
  char* const start = &(*bytes)[0];
  char* out = start;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* const end = p + size;
  const auto& d = kDecode.at;

  while (p < end) {
    // Fast path: two whole quartets without line breaks or "=".
    while (end - p >= 8) {
      const std::uint32_t first = d[0][p[0]] | d[1][p[1]] | d[2][p[2]] | d[3][p[3]];
      const std::uint32_t second = d[0][p[4]] | d[1][p[5]] | d[2][p[6]] | d[3][p[7]];
      if (((first | second) & kSpecial) != 0) break;
      StoreLittleEndian64(out, std::uint64_t{first} | (std::uint64_t{second} << 24));
      out += 6;
      p += 8;
    }
    if (end - p >= 4) {
      const std::uint32_t group = d[0][p[0]] | d[1][p[1]] | d[2][p[2]] | d[3][p[3]];
      if ((group & kSpecial) == 0) {
        StoreLittleEndian32(out, group);
        out += 3;
        p += 4;
        continue;
      }
    }
    if (p == end) break;
    if (IsLineBreak(*p)) {
      ++p;
      continue;
    }
    p = DecodeSlowQuartet(p, end, out);
  }
  bytes->resize(static_cast<std::size_t>(out - start));
}

std::string Base64Decode(const char* text, std::size_t size) {
  std::string bytes;
  if (size != 0) Base64Decode(text, size, &bytes);
  return bytes;
}

std::string Base64Decode(const std::string& text) { return Base64Decode(text.data(), text.size()); }

}  // namespace kvapi
