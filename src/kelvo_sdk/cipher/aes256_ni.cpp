// AES-256 with the x86 AES instructions. Only this file's functions carry
// the instruction-set target, so nothing compiled for the AES target can be
// reached without the CPU check in CpuHasAesInstructions.

#include "kelvo_sdk/cipher/aes256_internal.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>

// 32-bit Windows only guarantees 4-byte stack alignment on entry; realign
// where SSE values may be spilled.
#if defined(__i386__)
#define KV_AES_TARGET __attribute__((target("aes,sse4.1"), force_align_arg_pointer))
#else
#define KV_AES_TARGET __attribute__((target("aes,sse4.1")))
#endif

namespace kvapi::aes::detail {
namespace {

// Unaligned load, so the key, IV and data buffers need no 16-byte alignment.
KV_AES_TARGET inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Unaligned store, matching Load, so round keys and data can be written to any address.
KV_AES_TARGET inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Next four words of the 256-bit schedule: `assist` carries SubWord (and
// RotWord with Rcon, or not) of the previous half in the chosen lane.
KV_AES_TARGET inline __m128i ExpandHalf(__m128i previous, __m128i assist) {
  // Three shift-and-xor steps turn words (a,b,c,d) into (a, a^b, a^b^c, a^b^c^d), so each new word
  // is the xor of the words before it in the same half.
  previous = _mm_xor_si128(previous, _mm_slli_si128(previous, 4));
  previous = _mm_xor_si128(previous, _mm_slli_si128(previous, 4));
  previous = _mm_xor_si128(previous, _mm_slli_si128(previous, 4));
  // `assist` holds one value in every lane, so the xor adds the same term to all four words.
  return _mm_xor_si128(previous, assist);
}

}  // namespace

bool CpuHasAesInstructions() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid returns 0 when leaf 1 is not available, and then neither feature can be confirmed.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool aes = (ecx & bit_AES) != 0;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  // Both bits are required because KV_AES_TARGET enables both aes and sse4.1 code.
  return aes && sse41;
}

// Writes 15 round keys of 16 bytes each, out[0] to out[14]. The first two are the 32-byte key
// itself.
KV_AES_TARGET void ExpandKeyHardware(const std::uint8_t* key, std::uint32_t* encrypt_keys) {
  auto* out = reinterpret_cast<__m128i*>(encrypt_keys);
  __m128i even = Load(key);
  __m128i odd = Load(key + 16);
  Store(out + 0, even);
  Store(out + 1, odd);
// aeskeygenassist needs its round constant as an immediate.
#define KV_AES_EXPAND(index, rcon)                                                                   \
  even = ExpandHalf(even, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(odd, rcon), 0xFF));           \
  Store(out + (index), even);                                                                        \
  if ((index) + 1 <= kRounds) {                                                                      \
    odd = ExpandHalf(odd, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(even, 0x00), 0xAA));          \
    Store(out + (index) + 1, odd);                                                                   \
  }
  // Each step adds an even half and an odd half as the round constant doubles from 0x01 to 0x40.
  // AES-256 has 14 rounds, so the step at index 14 stores no odd half. In the macro, shuffle 0xFF
  // spreads lane 3 of the assist result (RotWord, SubWord and Rcon) to every lane. Shuffle 0xAA
  // spreads lane 2 (SubWord only).
  KV_AES_EXPAND(2, 0x01)
  KV_AES_EXPAND(4, 0x02)
  KV_AES_EXPAND(6, 0x04)
  KV_AES_EXPAND(8, 0x08)
  KV_AES_EXPAND(10, 0x10)
  KV_AES_EXPAND(12, 0x20)
  KV_AES_EXPAND(14, 0x40)
#undef KV_AES_EXPAND
}

// Builds the equivalent inverse cipher's keys: the round keys in reverse order. The outer two are
// copied unchanged, and the inner ones go through aesimc (InvMixColumns) so that aesdec can use
// them.
KV_AES_TARGET void InvertKeyHardware(const std::uint32_t* encrypt_keys, std::uint32_t* decrypt_keys) {
  const auto* in = reinterpret_cast<const __m128i*>(encrypt_keys);
  auto* out = reinterpret_cast<__m128i*>(decrypt_keys);
  Store(out, Load(in + kRounds));
  for (int round = 1; round < kRounds; ++round) {
    Store(out + round, _mm_aesimc_si128(Load(in + kRounds - round)));
  }
  Store(out + kRounds, Load(in));
}

// Encryption is serial because each block is chained to the previous ciphertext. All 15 round keys
// are loaded into registers once, before the loop. `state` starts as the IV and then carries the
// last ciphertext. With zero blocks the data is left unchanged.
KV_AES_TARGET void EncryptCbcHardware(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                                      std::size_t blocks) {
  const auto* rk = reinterpret_cast<const __m128i*>(keys);
  const __m128i k0 = Load(rk + 0), k1 = Load(rk + 1), k2 = Load(rk + 2), k3 = Load(rk + 3);
  const __m128i k4 = Load(rk + 4), k5 = Load(rk + 5), k6 = Load(rk + 6), k7 = Load(rk + 7);
  const __m128i k8 = Load(rk + 8), k9 = Load(rk + 9), k10 = Load(rk + 10), k11 = Load(rk + 11);
  const __m128i k12 = Load(rk + 12), k13 = Load(rk + 13), k14 = Load(rk + 14);
  __m128i state = Load(iv);
  for (; blocks != 0; --blocks, data += kBlockSize) {
    // Whitening key folded into the plaintext before the chaining xor.
    state = _mm_xor_si128(state, _mm_xor_si128(Load(data), k0));
    state = _mm_aesenc_si128(state, k1);
    state = _mm_aesenc_si128(state, k2);
    state = _mm_aesenc_si128(state, k3);
    state = _mm_aesenc_si128(state, k4);
    state = _mm_aesenc_si128(state, k5);
    state = _mm_aesenc_si128(state, k6);
    state = _mm_aesenc_si128(state, k7);
    state = _mm_aesenc_si128(state, k8);
    state = _mm_aesenc_si128(state, k9);
    state = _mm_aesenc_si128(state, k10);
    state = _mm_aesenc_si128(state, k11);
    state = _mm_aesenc_si128(state, k12);
    state = _mm_aesenc_si128(state, k13);
    state = _mm_aesenclast_si128(state, k14);
    Store(data, state);
  }
}

// The ciphertexts are loaded before any store, because the plaintext overwrites them in place and
// each one is still needed as the next block's chaining value.
KV_AES_TARGET void DecryptCbcHardware(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                                      std::size_t blocks) {
  const auto* rk = reinterpret_cast<const __m128i*>(keys);
  __m128i previous = Load(iv);
  // CBC decryption has no chain between blocks: four at a time keep the
  // AES unit's pipeline full.
  for (; blocks >= 4; blocks -= 4, data += 4 * kBlockSize) {
    const __m128i c0 = Load(data), c1 = Load(data + 16), c2 = Load(data + 32), c3 = Load(data + 48);
    __m128i k = Load(rk);
    __m128i s0 = _mm_xor_si128(c0, k), s1 = _mm_xor_si128(c1, k);
    __m128i s2 = _mm_xor_si128(c2, k), s3 = _mm_xor_si128(c3, k);
    for (int round = 1; round < kRounds; ++round) {
      k = Load(rk + round);
      s0 = _mm_aesdec_si128(s0, k);
      s1 = _mm_aesdec_si128(s1, k);
      s2 = _mm_aesdec_si128(s2, k);
      s3 = _mm_aesdec_si128(s3, k);
    }
    k = Load(rk + kRounds);
    s0 = _mm_aesdeclast_si128(s0, k);
    s1 = _mm_aesdeclast_si128(s1, k);
    s2 = _mm_aesdeclast_si128(s2, k);
    s3 = _mm_aesdeclast_si128(s3, k);
    // Block 0 of the group is chained to the ciphertext before the group, and each later block to
    // its own predecessor in the group.
    Store(data, _mm_xor_si128(s0, previous));
    Store(data + 16, _mm_xor_si128(s1, c0));
    Store(data + 32, _mm_xor_si128(s2, c1));
    Store(data + 48, _mm_xor_si128(s3, c2));
    // c3 carries the chain into the next group or into the tail loop.
    previous = c3;
  }
  for (; blocks != 0; --blocks, data += kBlockSize) {
    const __m128i c = Load(data);
    __m128i s = _mm_xor_si128(c, Load(rk));
    for (int round = 1; round < kRounds; ++round) s = _mm_aesdec_si128(s, Load(rk + round));
    s = _mm_aesdeclast_si128(s, Load(rk + kRounds));
    Store(data, _mm_xor_si128(s, previous));
    previous = c;
  }
}

}  // namespace kvapi::aes::detail

#else  // no AES instructions on this architecture

namespace kvapi::aes::detail {

// On other architectures these empty definitions only satisfy the declarations; they leave every
// output untouched.
bool CpuHasAesInstructions() { return false; }
void ExpandKeyHardware(const std::uint8_t*, std::uint32_t*) {}
void InvertKeyHardware(const std::uint32_t*, std::uint32_t*) {}
void EncryptCbcHardware(const std::uint32_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void DecryptCbcHardware(const std::uint32_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}

}  // namespace kvapi::aes::detail

#endif
