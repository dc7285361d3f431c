#pragma once

// Cipher of the encrypted message contents: AES-256-CBC under a fixed IV,
// plaintext zero-filled to a multiple of 64 bytes, ciphertext as base64.
// One object per message, built from the session key.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvapi {

class PayloadCipher {
 public:
  // Zero-fill granularity of the plaintext.
  static constexpr std::size_t kFillBlock = 64;
  static constexpr std::size_t kKeySize = 32;

  // Stretches the key to 32 bytes by repetition (a longer key is cut).
  explicit PayloadCipher(const std::string& key);

  // False for an empty key: nothing can be encrypted or decrypted then.
  bool PrepareKey() const { return has_key_; }

  // Empty input gives empty output and true without touching the key.
  // False only for an empty key, with the output untouched.
  bool Encrypt(const std::string& plaintext, std::string* encoded);
  // Never fails on bad input: a wrong key gives meaningless bytes. Trailing
  // zero bytes are stripped unless the whole plaintext is zeros.
  bool Decrypt(const std::string& encoded, std::string* plaintext);

 private:
  // Held in the object: one is made for every message, and a key on the
  // heap would cost two allocations each time.
  bool has_key_ = false;
  std::uint8_t derived_key_[kKeySize] = {};
};

}  // namespace kvapi
