#pragma once

// AES-256 (FIPS-197) in CBC mode over whole 16-byte blocks, in place.
// Uses the CPU's AES instructions when present and enabled, a table-based
// portable implementation otherwise.

#include <cstddef>
#include <cstdint>

namespace kvapi::aes {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kBlockSize = 16;
constexpr int kRounds = 14;

// Whether this CPU has AES instructions.
bool HardwareAvailable();
// Process-wide switch (on by default where available) for tests and
// benchmarks. Takes effect for key objects constructed afterwards.
void SetHardwareEnabled(bool enabled);
bool HardwareEnabled();

class Aes256 {
 public:
  // The key schedule is expanded here, once per key object; the decryption
  // schedule on first use.
  explicit Aes256(const std::uint8_t key[kKeySize]);

  // `size` must be a multiple of kBlockSize (any remainder is left as is).
  void EncryptCbc(const std::uint8_t iv[kBlockSize], std::uint8_t* data, std::size_t size) const;
  void DecryptCbc(const std::uint8_t iv[kBlockSize], std::uint8_t* data, std::size_t size);

  // Single blocks (ECB), for known-answer tests.
  void EncryptBlock(std::uint8_t block[kBlockSize]) const;
  void DecryptBlock(std::uint8_t block[kBlockSize]);

  bool uses_hardware() const { return hardware_; }

 private:
  void PrepareDecryption();

  bool hardware_;
  bool decryption_ready_ = false;
  // Round keys as little-endian words, i.e. in byte order in memory, which
  // is also the layout the AES instructions take.
  alignas(16) std::uint32_t encrypt_keys_[4 * (kRounds + 1)];
  alignas(16) std::uint32_t decrypt_keys_[4 * (kRounds + 1)];
};

}  // namespace kvapi::aes
