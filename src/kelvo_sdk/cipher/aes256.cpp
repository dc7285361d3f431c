/*
 * Routes AES-256 key expansion and CBC work to either the CPU-instruction code or the portable
 * code, chosen once per key object when it is built. The choice combines a process-wide switch
 * with a CPU check that is made once and cached. The decryption round keys are derived from the
 * encryption schedule on the first decrypt only.
 */
#include "kelvo_sdk/cipher/aes256.h"

#include <atomic>
#include <cstring>

#include "kelvo_sdk/cipher/aes256_internal.h"

namespace kvapi::aes {
namespace {

std::atomic<bool> g_hardware_enabled{true};

const std::uint8_t kZeroIv[kBlockSize] = {};

}  // namespace

bool HardwareAvailable() {
  static const bool available = detail::CpuHasAesInstructions();
  return available;
}

void SetHardwareEnabled(bool enabled) { g_hardware_enabled.store(enabled, std::memory_order_relaxed); }

bool HardwareEnabled() { return g_hardware_enabled.load(std::memory_order_relaxed) && HardwareAvailable(); }

// hardware_ is fixed here, so a later SetHardwareEnabled call leaves this object on the path it
// started with.
Aes256::Aes256(const std::uint8_t key[kKeySize]) : hardware_(HardwareEnabled()) {
  if (hardware_) {
    detail::ExpandKeyHardware(key, encrypt_keys_);
  } else {
    detail::ExpandKeyPortable(key, encrypt_keys_);
  }
}

void Aes256::PrepareDecryption() {
  // This guard makes the inversion happen once, and it is why the decrypt methods are not const.
  if (decryption_ready_) return;
  if (hardware_) {
    detail::InvertKeyHardware(encrypt_keys_, decrypt_keys_);
  } else {
    detail::InvertKeyPortable(encrypt_keys_, decrypt_keys_);
  }
  decryption_ready_ = true;
}

void Aes256::EncryptCbc(const std::uint8_t iv[kBlockSize], std::uint8_t* data, std::size_t size) const {
  // With size 40 this gives 2 blocks, and the last 8 bytes stay as they are; under 16 bytes
  // nothing runs at all.
  const std::size_t blocks = size / kBlockSize;
  if (blocks == 0) return;
  if (hardware_) {
    detail::EncryptCbcHardware(encrypt_keys_, iv, data, blocks);
  } else {
    detail::EncryptCbcPortable(encrypt_keys_, iv, data, blocks);
  }
}

void Aes256::DecryptCbc(const std::uint8_t iv[kBlockSize], std::uint8_t* data, std::size_t size) {
  const std::size_t blocks = size / kBlockSize;
  if (blocks == 0) return;
  PrepareDecryption();
  if (hardware_) {
    detail::DecryptCbcHardware(decrypt_keys_, iv, data, blocks);
  } else {
    detail::DecryptCbcPortable(decrypt_keys_, iv, data, blocks);
  }
}

// One block of CBC under a zero IV is the bare block cipher.
void Aes256::EncryptBlock(std::uint8_t block[kBlockSize]) const { EncryptCbc(kZeroIv, block, kBlockSize); }

// CBC XORs the first decrypted block with the IV, and XOR with a zero IV changes nothing, so this
// is the bare inverse cipher.
void Aes256::DecryptBlock(std::uint8_t block[kBlockSize]) { DecryptCbc(kZeroIv, block, kBlockSize); }

}  // namespace kvapi::aes
