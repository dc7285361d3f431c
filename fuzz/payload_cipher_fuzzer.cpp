// The payload cipher against OpenSSL's AES-256-CBC: any key (stretched by
// repetition), any text to decrypt, any plaintext to encrypt, on the AES
// instructions and on the portable tables. The fixed IV is not copied
// here: it is recovered once from one encryption (IV = D(C1) xor P1).

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/cipher/base64.h"
#include "kelvo_sdk/cipher/payload_cipher.h"
#include "support/fuzz_check.h"

namespace {

constexpr std::size_t kFill = kvapi::PayloadCipher::kFillBlock;

std::string StretchKey(const std::string& key) {
  std::string stretched;
  while (stretched.size() < 32) stretched += key;
  return stretched.substr(0, 32);
}

// Whole blocks only; no padding of OpenSSL's own.
std::string OpenSslCbc(bool encrypt, const std::string& key, const std::string& iv, const std::string& in) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(context, 0);
  std::string out(in.size() + 16, '\0');
  int written = 0;
  int tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(&out[0]);
  EVP_CipherUpdate(context, o, &written, reinterpret_cast<const unsigned char*>(in.data()),
                   static_cast<int>(in.size()));
  EVP_CipherFinal_ex(context, o + written, &tail);
  EVP_CIPHER_CTX_free(context);
  out.resize(static_cast<std::size_t>(written + tail));
  return out;
}

std::string RecoverIv() {
  const std::string key = "iv-probe";
  const std::string plaintext(kFill, 'A');
  std::string encoded;
  kvapi::PayloadCipher(key).Encrypt(plaintext, &encoded);
  const std::string first_block = kvapi::Base64Decode(encoded).substr(0, 16);
  const std::string zero_iv(16, '\0');
  std::string iv = OpenSslCbc(false, StretchKey(key), zero_iv, first_block);
  // Xor each byte of D(C1) with the matching plaintext byte, which leaves the IV.
  for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<char>(iv[i] ^ plaintext[i]);
  return iv;
}

// The function-local static runs RecoverIv only on the first call, so the first input's hardware
// setting (applied just before this call) decides which AES path produced the IV used by every
// later input.
const std::string& Iv() {
  static const std::string iv = RecoverIv();
  return iv;
}

std::string ZeroFilled(std::string bytes) {
  // Rounds the length up to the next multiple of kFill, padding with zero bytes: a length of 0
  // stays 0 and a length of kFill + 1 becomes 2 * kFill.
  bytes.resize((bytes.size() + kFill - 1) / kFill * kFill, '\0');
  return bytes;
}

std::string StripZeroFill(std::string bytes) {
  // Drops trailing zero bytes. A string made only of zeros has no non-zero byte, so
  // find_last_not_of returns npos and the string is returned whole.
  const std::size_t last = bytes.find_last_not_of('\0');
  if (last != std::string::npos) bytes.resize(last + 1);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  // Input layout: one flag byte choosing the AES path, then up to 48 bytes of key, then the rest
  // as text. The hardware path is used only if it is also available.
  const bool hardware = input.Bool();
  const std::string key = input.String(48);
  const std::string text = input.Rest();
  kvapi::aes::SetHardwareEnabled(hardware && kvapi::aes::HardwareAvailable());
  const std::string& iv = Iv();

  // Decrypting arbitrary text.
  std::string plaintext = "untouched";
  // The "untouched" starting value shows whether a failing call wrote to its output.
  const bool decrypted = kvapi::PayloadCipher(key).Decrypt(text, &plaintext);
  if (text.empty()) {
    FUZZ_CHECK(decrypted && plaintext.empty(), "empty text must give empty plaintext");
  } else if (key.empty()) {
    FUZZ_CHECK(!decrypted && plaintext == "untouched", "empty key must fail and leave the output");
  } else {
    FUZZ_CHECK(decrypted, "decryption with a key never fails");
    // The expected plaintext is the decoded text, zero-filled to whole blocks, decrypted by
    // OpenSSL with the recovered IV, and stripped of trailing zeros.
    const std::string expected =
        StripZeroFill(OpenSslCbc(false, StretchKey(key), iv, ZeroFilled(kvapi::Base64Decode(text))));
    FUZZ_CHECK(plaintext == expected, "decryption disagrees with OpenSSL");
    // The same text decrypted in place.
    std::string in_place = text;
    // Input and output are the same string here, so Decrypt must give the same result when they
    // alias.
    kvapi::PayloadCipher(key).Decrypt(in_place, &in_place);
    FUZZ_CHECK(in_place == plaintext, "in-place decryption differs");
  }

  // Encrypting the same bytes as a plaintext, and back.
  std::string encoded = "untouched";
  const bool encrypted = kvapi::PayloadCipher(key).Encrypt(text, &encoded);
  if (text.empty()) {
    FUZZ_CHECK(encrypted && encoded.empty(), "empty plaintext must give empty text");
  } else if (key.empty()) {
    FUZZ_CHECK(!encrypted && encoded == "untouched", "empty key must fail and leave the output");
  } else {
    FUZZ_CHECK(encrypted, "encryption with a key never fails");
    // The expected ciphertext is the zero-filled plaintext, CBC-encrypted by OpenSSL and then
    // base64-encoded.
    const std::string expected = kvapi::Base64Encode(OpenSslCbc(true, StretchKey(key), iv, ZeroFilled(text)));
    FUZZ_CHECK(encoded == expected, "encryption disagrees with OpenSSL");
    std::string back;
    FUZZ_CHECK(kvapi::PayloadCipher(key).Decrypt(encoded, &back), "own ciphertext must decrypt");
    const std::string stripped = StripZeroFill(text);
    const bool only_zeros = text.find_first_not_of('\0') == std::string::npos;
    // Trailing zeros of the plaintext do not survive the round trip: "ab\0" comes back as "ab". An
    // all-zero text comes back as a full zero-filled block instead, matching StripZeroFill, which
    // leaves all-zero strings whole.
    FUZZ_CHECK(back == (only_zeros ? ZeroFilled(text) : stripped), "round trip lost bytes");
  }
  return 0;
}
