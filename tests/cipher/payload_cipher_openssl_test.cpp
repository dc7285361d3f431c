// The payload cipher against OpenSSL's AES-256-CBC and base64, over random
// keys and plaintexts, on both AES paths.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/cipher/base64.h"
#include "kelvo_sdk/cipher/payload_cipher.h"
#include "support/aes_paths.h"
#include "support/openssl_oracle.h"

namespace {

using kvapi_test::OpenSslEncrypt;

// What decryption must give back: the zero-filled plaintext without its
// trailing zeros, unless it is zeros only.
std::string Expected(const std::string& plaintext) {
  std::string filled = plaintext;
  // Rounds the length up to a multiple of 64 with zeros, as the cipher fills it: for example, 65
  // bytes become 128.
  filled.resize((plaintext.size() + 63) / 64 * 64, '\0');
  // find_last_not_of gives npos for a buffer that is empty or all zeros, and then the whole fill
  // is kept. So a 10-byte zero plaintext gives 64 zeros, and an empty plaintext stays empty.
  const std::size_t last = filled.find_last_not_of('\0');
  if (last != std::string::npos) filled.resize(last + 1);
  return filled;
}

class PayloadCipherOracle : public kvapi_test::AesPathTest {};

TEST_P(PayloadCipherOracle, MatchesOpenSslOnRandomKeysAndPlaintexts) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    // Keys of 1 to 40 bytes, so some are shorter and some longer than 32, and plaintexts of 0 to
    // 300 bytes.
    std::string key(1 + random() % 40, '\0');
    for (auto& b : key) b = static_cast<char>(random());
    std::string plaintext(random() % 301, '\0');
    for (auto& b : plaintext) b = static_cast<char>(random());
    // Some plaintexts end in zeros, which decryption strips.
    if (round % 7 == 0 && !plaintext.empty()) plaintext.back() = '\0';
    SCOPED_TRACE("round " + std::to_string(round));

    std::string encoded;
    kvapi::PayloadCipher encryptor(key);
    ASSERT_TRUE(encryptor.Encrypt(plaintext, &encoded));
    ASSERT_EQ(encoded, OpenSslEncrypt(key, plaintext));

    std::string decrypted;
    // A fresh cipher decrypts, so nothing left over from the encryptor's state can help the
    // result.
    kvapi::PayloadCipher decryptor(key);
    ASSERT_TRUE(decryptor.Decrypt(encoded, &decrypted));
    ASSERT_EQ(decrypted, Expected(plaintext));
  }
}

TEST(Base64Oracle, MatchesOpenSslBothWays) {
  std::mt19937 random(5);
  for (int size = 0; size < 100; ++size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    // Room for the encoded text plus the terminating zero that EVP_EncodeBlock writes; its return
    // value is the length without that zero.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), size);
    text.resize(static_cast<std::size_t>(length));
    ASSERT_EQ(kvapi::Base64Encode(bytes), text);
    ASSERT_EQ(kvapi::Base64Decode(text), bytes);
  }
}

// Each instance runs with the hardware path on (true) and off (false).
INSTANTIATE_TEST_SUITE_P(Paths, PayloadCipherOracle, ::testing::Values(true, false), kvapi_test::AesPathName);

}  // namespace
