// Table-based AES-256 for CPUs without AES instructions. Columns are held
// as little-endian words (row 0 in the low byte), so each round is sixteen
// lookups in four 1 KiB tables; the tables are built at compile time.

#include <array>
#include <cstdint>

#include "kelvo_sdk/cipher/aes256_internal.h"

namespace kvapi::aes::detail {
namespace {

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if (b & 1) product = static_cast<std::uint8_t>(product ^ a);
    a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
    b = static_cast<std::uint8_t>(b >> 1);
  }
  return product;
}

constexpr std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

struct Tables {
  std::uint8_t sbox[256] = {};
  std::uint8_t inverse_sbox[256] = {};
  std::uint32_t encrypt[4][256] = {};
  std::uint32_t decrypt[4][256] = {};

  constexpr Tables() {
    // S-box: multiplicative inverse in GF(2^8), then the affine map.
    for (int x = 0; x < 256; ++x) {
      std::uint8_t inverse = 0;
      for (int y = 1; y < 256 && x != 0; ++y) {
        if (Multiply(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1) {
          inverse = static_cast<std::uint8_t>(y);
          break;
        }
      }
      std::uint8_t s = inverse;
      for (int shift = 1; shift <= 4; ++shift) {
        s = static_cast<std::uint8_t>(s ^ ((inverse << shift) | (inverse >> (8 - shift))));
      }
      s = static_cast<std::uint8_t>(s ^ 0x63);
      sbox[x] = s;
      inverse_sbox[s] = static_cast<std::uint8_t>(x);
    }
    for (int x = 0; x < 256; ++x) {
      const std::uint8_t s = sbox[x];
      const std::uint32_t mix = std::uint32_t{Multiply(s, 2)} | (std::uint32_t{s} << 8) |
                                (std::uint32_t{s} << 16) | (std::uint32_t{Multiply(s, 3)} << 24);
      const std::uint8_t t = inverse_sbox[x];
      const std::uint32_t unmix = std::uint32_t{Multiply(t, 14)} | (std::uint32_t{Multiply(t, 9)} << 8) |
                                  (std::uint32_t{Multiply(t, 13)} << 16) |
                                  (std::uint32_t{Multiply(t, 11)} << 24);
      for (int row = 0; row < 4; ++row) {
        encrypt[row][x] = row == 0 ? mix : Rotl(mix, 8 * row);
        decrypt[row][x] = row == 0 ? unmix : Rotl(unmix, 8 * row);
      }
    }
  }
};

constexpr Tables kTables;

inline std::uint32_t Load(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

inline void Store(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint32_t SubWord(std::uint32_t w) {
  const auto& s = kTables.sbox;
  return std::uint32_t{s[w & 0xFF]} | (std::uint32_t{s[(w >> 8) & 0xFF]} << 8) |
         (std::uint32_t{s[(w >> 16) & 0xFF]} << 16) | (std::uint32_t{s[w >> 24]} << 24);
}

// Spreads the four bytes of one input column over the output columns it
// feeds: byte r goes to column `c<r>` through table r. Taking each input
// word apart once (low byte, second byte, then the upper half the same way)
// keeps the byte extraction to a few instructions per word.
#define KV_AES_SPREAD(T, s, c0, c1, c2, c3) \
  do {                                      \
    std::uint32_t w_ = (s);                 \
    c0 ^= (T)[0][w_ & 0xFF];                \
    c1 ^= (T)[1][(w_ >> 8) & 0xFF];         \
    w_ >>= 16;                              \
    c2 ^= (T)[2][w_ & 0xFF];                \
    c3 ^= (T)[3][w_ >> 8];                  \
  } while (0)

#define KV_AES_LAST_SPREAD(S, s, c0, c1, c2, c3)   \
  do {                                              \
    std::uint32_t w_ = (s);                         \
    c0 ^= std::uint32_t{(S)[w_ & 0xFF]};            \
    c1 ^= std::uint32_t{(S)[(w_ >> 8) & 0xFF]} << 8; \
    w_ >>= 16;                                      \
    c2 ^= std::uint32_t{(S)[w_ & 0xFF]} << 16;      \
    c3 ^= std::uint32_t{(S)[w_ >> 8]} << 24;        \
  } while (0)

// Encryption (ShiftRows): byte r of input column i lands in output column
// i - r.
#define KV_AES_ENCRYPT_ROUND(T, SPREAD, rk)   \
  do {                                        \
    std::uint32_t t0 = (rk)[0], t1 = (rk)[1], t2 = (rk)[2], t3 = (rk)[3]; \
    SPREAD(T, s0, t0, t3, t2, t1);            \
    SPREAD(T, s1, t1, t0, t3, t2);            \
    SPREAD(T, s2, t2, t1, t0, t3);            \
    SPREAD(T, s3, t3, t2, t1, t0);            \
    s0 = t0;                                  \
    s1 = t1;                                  \
    s2 = t2;                                  \
    s3 = t3;                                  \
  } while (0)

// Decryption (InvShiftRows): byte r of input column i lands in output
// column i + r. The state is named, so that several blocks can be in flight.
#define KV_AES_DECRYPT_ROUND_OF(T, SPREAD, rk, s0, s1, s2, s3)              \
  do {                                                                      \
    std::uint32_t t0 = (rk)[0], t1 = (rk)[1], t2 = (rk)[2], t3 = (rk)[3]; \
    SPREAD(T, s0, t0, t1, t2, t3);                                          \
    SPREAD(T, s1, t1, t2, t3, t0);                                          \
    SPREAD(T, s2, t2, t3, t0, t1);                                          \
    SPREAD(T, s3, t3, t0, t1, t2);                                          \
    s0 = t0;                                                                \
    s1 = t1;                                                                \
    s2 = t2;                                                                \
    s3 = t3;                                                                \
  } while (0)

#define KV_AES_DECRYPT_ROUND(T, SPREAD, rk) KV_AES_DECRYPT_ROUND_OF(T, SPREAD, rk, s0, s1, s2, s3)

// One round over four independent blocks: a table round is a chain of
// dependent lookups, and the blocks' chains overlap in the CPU.
#define KV_AES_DECRYPT_ROUND4(T, SPREAD, rk)                    \
  do {                                                          \
    KV_AES_DECRYPT_ROUND_OF(T, SPREAD, rk, a0, a1, a2, a3);     \
    KV_AES_DECRYPT_ROUND_OF(T, SPREAD, rk, b0, b1, b2, b3);     \
    KV_AES_DECRYPT_ROUND_OF(T, SPREAD, rk, c0, c1, c2, c3);     \
    KV_AES_DECRYPT_ROUND_OF(T, SPREAD, rk, d0, d1, d2, d3);     \
  } while (0)

inline void EncryptColumns(const std::uint32_t* rk, std::uint32_t& s0, std::uint32_t& s1,
                           std::uint32_t& s2, std::uint32_t& s3) {
  s0 ^= rk[0];
  s1 ^= rk[1];
  s2 ^= rk[2];
  s3 ^= rk[3];
  for (int round = 1; round < kRounds; ++round) {
    rk += 4;
    KV_AES_ENCRYPT_ROUND(kTables.encrypt, KV_AES_SPREAD, rk);
  }
  rk += 4;
  KV_AES_ENCRYPT_ROUND(kTables.sbox, KV_AES_LAST_SPREAD, rk);
}

inline void DecryptColumns(const std::uint32_t* rk, std::uint32_t& s0, std::uint32_t& s1,
                           std::uint32_t& s2, std::uint32_t& s3) {
  s0 ^= rk[0];
  s1 ^= rk[1];
  s2 ^= rk[2];
  s3 ^= rk[3];
  for (int round = 1; round < kRounds; ++round) {
    rk += 4;
    KV_AES_DECRYPT_ROUND(kTables.decrypt, KV_AES_SPREAD, rk);
  }
  rk += 4;
  KV_AES_DECRYPT_ROUND(kTables.inverse_sbox, KV_AES_LAST_SPREAD, rk);
}

// Four blocks at once; `s` holds their columns, block after block.
inline void DecryptColumns4(const std::uint32_t* rk, std::uint32_t* s) {
  std::uint32_t a0 = s[0] ^ rk[0], a1 = s[1] ^ rk[1], a2 = s[2] ^ rk[2], a3 = s[3] ^ rk[3];
  std::uint32_t b0 = s[4] ^ rk[0], b1 = s[5] ^ rk[1], b2 = s[6] ^ rk[2], b3 = s[7] ^ rk[3];
  std::uint32_t c0 = s[8] ^ rk[0], c1 = s[9] ^ rk[1], c2 = s[10] ^ rk[2], c3 = s[11] ^ rk[3];
  std::uint32_t d0 = s[12] ^ rk[0], d1 = s[13] ^ rk[1], d2 = s[14] ^ rk[2], d3 = s[15] ^ rk[3];
  for (int round = 1; round < kRounds; ++round) {
    rk += 4;
    KV_AES_DECRYPT_ROUND4(kTables.decrypt, KV_AES_SPREAD, rk);
  }
  rk += 4;
  KV_AES_DECRYPT_ROUND4(kTables.inverse_sbox, KV_AES_LAST_SPREAD, rk);
  s[0] = a0, s[1] = a1, s[2] = a2, s[3] = a3;
  s[4] = b0, s[5] = b1, s[6] = b2, s[7] = b3;
  s[8] = c0, s[9] = c1, s[10] = c2, s[11] = c3;
  s[12] = d0, s[13] = d1, s[14] = d2, s[15] = d3;
}

#undef KV_AES_SPREAD
#undef KV_AES_LAST_SPREAD
#undef KV_AES_ENCRYPT_ROUND
#undef KV_AES_DECRYPT_ROUND_OF
#undef KV_AES_DECRYPT_ROUND
#undef KV_AES_DECRYPT_ROUND4


}  // namespace

void ExpandKeyPortable(const std::uint8_t* key, std::uint32_t* w) {
  for (int i = 0; i < 8; ++i) w[i] = Load(key + 4 * i);
  std::uint32_t rcon = 1;
  for (int i = 8; i < kScheduleWords; ++i) {
    std::uint32_t temp = w[i - 1];
    if (i % 8 == 0) {
      // RotWord moves byte 0 to byte 3: a right rotation of the LE word.
      temp = SubWord((temp >> 8) | (temp << 24)) ^ rcon;
      rcon = Multiply(static_cast<std::uint8_t>(rcon), 2);
    } else if (i % 8 == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - 8] ^ temp;
  }
}

// Equivalent inverse cipher: round keys in reverse order, the inner ones
// passed through InvMixColumns (Td of S undoes the S-box inside Td).
void InvertKeyPortable(const std::uint32_t* encrypt_keys, std::uint32_t* decrypt_keys) {
  const auto& td = kTables.decrypt;
  const auto& s = kTables.sbox;
  for (int round = 0; round <= kRounds; ++round) {
    const std::uint32_t* from = encrypt_keys + 4 * (kRounds - round);
    std::uint32_t* to = decrypt_keys + 4 * round;
    for (int j = 0; j < 4; ++j) {
      const std::uint32_t w = from[j];
      if (round == 0 || round == kRounds) {
        to[j] = w;
      } else {
        to[j] = td[0][s[w & 0xFF]] ^ td[1][s[(w >> 8) & 0xFF]] ^ td[2][s[(w >> 16) & 0xFF]] ^
                td[3][s[w >> 24]];
      }
    }
  }
}

void EncryptCbcPortable(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                        std::size_t blocks) {
  std::uint32_t c0 = Load(iv), c1 = Load(iv + 4), c2 = Load(iv + 8), c3 = Load(iv + 12);
  for (; blocks != 0; --blocks, data += kBlockSize) {
    c0 ^= Load(data);
    c1 ^= Load(data + 4);
    c2 ^= Load(data + 8);
    c3 ^= Load(data + 12);
    EncryptColumns(keys, c0, c1, c2, c3);
    Store(data, c0);
    Store(data + 4, c1);
    Store(data + 8, c2);
    Store(data + 12, c3);
  }
}

// Unlike encryption, CBC decryption has no chain between blocks: each
// plaintext is D(C[i]) ^ C[i-1]. Four blocks go through the rounds together;
// their ciphertext is kept before the plaintext overwrites it in place.
void DecryptCbcPortable(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                        std::size_t blocks) {
  constexpr std::size_t kWide = 4;
  std::uint32_t p0 = Load(iv), p1 = Load(iv + 4), p2 = Load(iv + 8), p3 = Load(iv + 12);
  for (; blocks >= kWide; blocks -= kWide, data += kWide * kBlockSize) {
    std::uint32_t cipher[4 * kWide];
    for (std::size_t i = 0; i < 4 * kWide; ++i) cipher[i] = Load(data + 4 * i);
    std::uint32_t state[4 * kWide];
    for (std::size_t i = 0; i < 4 * kWide; ++i) state[i] = cipher[i];
    DecryptColumns4(keys, state);
    Store(data, state[0] ^ p0);
    Store(data + 4, state[1] ^ p1);
    Store(data + 8, state[2] ^ p2);
    Store(data + 12, state[3] ^ p3);
    for (std::size_t i = 4; i < 4 * kWide; ++i) Store(data + 4 * i, state[i] ^ cipher[i - 4]);
    p0 = cipher[4 * kWide - 4];
    p1 = cipher[4 * kWide - 3];
    p2 = cipher[4 * kWide - 2];
    p3 = cipher[4 * kWide - 1];
  }
  for (; blocks != 0; --blocks, data += kBlockSize) {
    const std::uint32_t c0 = Load(data), c1 = Load(data + 4), c2 = Load(data + 8), c3 = Load(data + 12);
    std::uint32_t s0 = c0, s1 = c1, s2 = c2, s3 = c3;
    DecryptColumns(keys, s0, s1, s2, s3);
    Store(data, s0 ^ p0);
    Store(data + 4, s1 ^ p1);
    Store(data + 8, s2 ^ p2);
    Store(data + 12, s3 ^ p3);
    p0 = c0;
    p1 = c1;
    p2 = c2;
    p3 = c3;
  }
}

}  // namespace kvapi::aes::detail
