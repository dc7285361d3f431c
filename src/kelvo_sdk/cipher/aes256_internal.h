#pragma once

// The two implementations behind kvapi::aes::Aes256. Round keys are 60
// words, each four key bytes in memory order (a little-endian load), which
// is also the layout of the AES instructions' 128-bit round keys.

#include <cstddef>
#include <cstdint>

#include "kelvo_sdk/cipher/aes256.h"

namespace kvapi::aes::detail {

constexpr int kScheduleWords = 4 * (kRounds + 1);

// Portable, table-based.
void ExpandKeyPortable(const std::uint8_t* key, std::uint32_t* encrypt_keys);
void InvertKeyPortable(const std::uint32_t* encrypt_keys, std::uint32_t* decrypt_keys);
void EncryptCbcPortable(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                        std::size_t blocks);
void DecryptCbcPortable(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                        std::size_t blocks);

// AES instructions; call only when CpuHasAesInstructions() is true.
bool CpuHasAesInstructions();
void ExpandKeyHardware(const std::uint8_t* key, std::uint32_t* encrypt_keys);
void InvertKeyHardware(const std::uint32_t* encrypt_keys, std::uint32_t* decrypt_keys);
void EncryptCbcHardware(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                        std::size_t blocks);
void DecryptCbcHardware(const std::uint32_t* keys, const std::uint8_t* iv, std::uint8_t* data,
                        std::size_t blocks);

}  // namespace kvapi::aes::detail
