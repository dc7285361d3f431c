#include "kelvo_sdk/cipher/payload_cipher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/cipher/base64.h"

namespace kvapi {
namespace {

// The IV is the same for every message and both directions. It is kept out
// of the binary's plain data: each half is the xor of two constants, written
// out big-endian.
struct FixedIv {
  std::uint8_t bytes[aes::kBlockSize];

  FixedIv() {
    const std::uint64_t halves[2] = {0x2e86fb1f646d4b82ull ^ 0xe15ad6b588964375ull,
                                     0x147c0c5912901a4dull ^ 0x83af98970dd3fa2dull};
    for (int half = 0; half < 2; ++half) {
      for (int i = 0; i < 8; ++i) {
        bytes[8 * half + i] = static_cast<std::uint8_t>(halves[half] >> (56 - 8 * i));
      }
    }
  }
};

const std::uint8_t* Iv() {
  static const FixedIv iv;
  return iv.bytes;
}

std::size_t RoundUpToFill(std::size_t size) {
  return (size + PayloadCipher::kFillBlock - 1) / PayloadCipher::kFillBlock * PayloadCipher::kFillBlock;
}

std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(&s[0]); }

}  // namespace

PayloadCipher::PayloadCipher(const std::string& key) : has_key_(!key.empty()) {
  if (!has_key_) return;
  // Whole copies of the key, the last one cut (no division per byte: this
  // runs for every message).
  for (std::size_t filled = 0; filled < kKeySize;) {
    const std::size_t count = std::min(key.size(), kKeySize - filled);
    std::memcpy(derived_key_ + filled, key.data(), count);
    filled += count;
  }
}

bool PayloadCipher::Encrypt(const std::string& plaintext, std::string* encoded) {
  if (plaintext.empty()) {
    if (encoded != nullptr) encoded->clear();
    return true;
  }
  if (!PrepareKey() || encoded == nullptr) return false;
  const std::size_t filled = RoundUpToFill(plaintext.size());
  std::string buffer;
  buffer.reserve(filled);
  buffer.assign(plaintext);
  buffer.resize(filled, '\0');
  const aes::Aes256 cipher(derived_key_);
  cipher.EncryptCbc(Iv(), Bytes(buffer), buffer.size());
  Base64Encode(buffer.data(), buffer.size(), encoded);
  return true;
}

bool PayloadCipher::Decrypt(const std::string& encoded, std::string* plaintext) {
  if (encoded.empty()) {
    if (plaintext != nullptr) plaintext->clear();
    return true;
  }
  if (!PrepareKey() || plaintext == nullptr) return false;
  // Decoded straight into the output, unless the output is the input.
  std::string scratch;
  std::string& buffer = plaintext == &encoded ? scratch : *plaintext;
  Base64Decode(encoded.data(), encoded.size(), &buffer);
  buffer.resize(RoundUpToFill(buffer.size()), '\0');
  aes::Aes256 cipher(derived_key_);
  cipher.DecryptCbc(Iv(), Bytes(buffer), buffer.size());
  // The zero fill is removed, but a plaintext of zeros only is kept whole.
  const std::size_t last = buffer.find_last_not_of('\0');
  if (last != std::string::npos) buffer.resize(last + 1);
  if (&buffer == &scratch) *plaintext = std::move(scratch);
  return true;
}

}  // namespace kvapi
