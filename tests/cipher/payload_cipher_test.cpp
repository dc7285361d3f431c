/*
 * Tests the payload cipher, which turns a text key and a plaintext into base64 of AES-256-CBC
 * output. The key is stretched cyclically to 32 bytes, the plaintext is zero-filled to a multiple
 * of 64 bytes, and decryption strips the trailing zeros. Results are compared with a reference
 * built directly from Aes256 and Base64Encode, using the IV of the test support. The tests also
 * fix the rules for empty keys and empty input, reuse of one cipher, wrong keys and malformed
 * text, and output written over its own input.
 */
#include "kelvo_sdk/cipher/payload_cipher.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/cipher/base64.h"
#include "support/test_hex.h"

namespace {

using namespace std::string_literals;

std::string Encrypt(const std::string& key, const std::string& plaintext) {
  kvapi::PayloadCipher cipher(key);
  // Preset so that an Encrypt that returned true without writing anything would show up as
  // "untouched".
  std::string encoded = "untouched";
  EXPECT_TRUE(cipher.Encrypt(plaintext, &encoded));
  return encoded;
}

std::string Decrypt(const std::string& key, const std::string& encoded) {
  kvapi::PayloadCipher cipher(key);
  std::string plaintext = "untouched";
  EXPECT_TRUE(cipher.Decrypt(encoded, &plaintext));
  return plaintext;
}

// Independent of the cipher's own key stretching: the AES key given byte by
// byte, the documented IV, the plaintext zero-filled to `filled` bytes.
std::string Reference(const std::vector<std::uint8_t>& aes_key, const std::string& plaintext, std::size_t filled) {
  std::string buffer(filled, '\0');
  // Writes the plaintext over the start of the zero buffer, leaving zeros up to `filled` bytes.
  buffer.replace(0, plaintext.size(), plaintext);
  const auto iv = kvapi_test::FromHex(kvapi_test::kPayloadIvHex);
  kvapi::aes::Aes256 aes(aes_key.data());
  aes.EncryptCbc(iv.data(), reinterpret_cast<std::uint8_t*>(&buffer[0]), buffer.size());
  return kvapi::Base64Encode(buffer);
}

std::vector<std::uint8_t> Cyclic(const std::string& key) {
  std::vector<std::uint8_t> aes_key(32);
  // Repeats the key bytes in a cycle: "abcde" gives abcdeabcde… cut at 32 bytes, so byte 31 is
  // key[31 % 5] = 'b'.
  for (std::size_t i = 0; i < aes_key.size(); ++i) aes_key[i] = static_cast<std::uint8_t>(key[i % key.size()]);
  return aes_key;
}

TEST(PayloadCipher, StretchesTheKeyCyclicallyToThirtyTwoBytes) {
  const std::string plaintext = R"({"hello":"world"})";
  const std::string keys[] = {
      "k",                                         // one byte, 32 times
      "abcde",                                     // 5 bytes, cut inside the seventh copy
      "0123456789abcdef",                          // 16 bytes, twice
      "0123456789abcdefghijklmnopqrstuvwxyzABCD",  // 40 bytes, first 32 only
      "0123456789abcdefghijklmnopqrstuv",          // exactly 32
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key);
    // The 17-byte JSON fits in one 64-byte fill, so each reference is a single 64-byte buffer.
    EXPECT_EQ(Encrypt(key, plaintext), Reference(Cyclic(key), plaintext, 64));
  }
  // Keys that stretch to the same 32 bytes are the same key.
  EXPECT_EQ(Encrypt("abcde", plaintext), Encrypt("abcdeabcde", plaintext));
  EXPECT_EQ(Encrypt("0123456789abcdef", plaintext), Encrypt("0123456789abcdef0123456789abcdef", plaintext));
  EXPECT_NE(Encrypt("abcde", plaintext), Encrypt("abcdf", plaintext));
}

TEST(PayloadCipher, KnownAnswer) {
  // Computed independently with a stock AES-256-CBC; also the example of
  // the protocol notes.
  const std::string encoded =
      "iMQ4NJKZdrfZVJnVLkZa4i9i36Jm5X9gN0oKgjQufwMJ78xWTbXn4k5fsJnneoJRbMtwZ0qFLPxTSPN+mFpt5Q==";
  EXPECT_EQ(Encrypt("abcde", R"({"hello":"world"})"), encoded);
  EXPECT_EQ(Decrypt("abcde", encoded), R"({"hello":"world"})");
}

TEST(PayloadCipher, FillsWithZerosToMultiplesOfSixtyFour) {
  struct Case {
    std::size_t plain;
    std::size_t cipher;
  };
  const Case kCases[] = {{1, 64}, {63, 64}, {64, 64}, {65, 128}, {128, 128}, {200, 256}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.plain);
    const std::string plaintext(c.plain, 'x');
    const std::string encoded = Encrypt("session", plaintext);
    // The length of base64 of c.cipher bytes with padding: 64 bytes give 21*4 + 4 = 88 characters.
    EXPECT_EQ(encoded.size(), c.cipher / 3 * 4 + (c.cipher % 3 ? 4 : 0));
    EXPECT_EQ(kvapi::Base64Decode(encoded).size(), c.cipher);
    EXPECT_EQ(encoded, Reference(Cyclic("session"), plaintext, c.cipher));
    EXPECT_EQ(Decrypt("session", encoded), plaintext);
  }
}

TEST(PayloadCipher, DecryptionStripsTheFillButKeepsAllZeroPlaintext) {
  // Trailing zeros of the plaintext cannot be told apart from the fill, so they are stripped too;
  // a zero inside the text stays.
  EXPECT_EQ(Decrypt("key", Encrypt("key", "abc\0\0\0"s)), "abc");
  EXPECT_EQ(Decrypt("key", Encrypt("key", "a\0b"s)), "a\0b"s);
  // Only zeros: nothing is stripped, not even the fill.
  EXPECT_EQ(Decrypt("key", Encrypt("key", std::string(10, '\0'))), std::string(64, '\0'));
}

TEST(PayloadCipher, EmptyKeyFailsAndLeavesTheOutputUntouched) {
  kvapi::PayloadCipher cipher("");
  // An empty key cannot be stretched, so PrepareKey fails, and both operations then return false
  // without writing to the output.
  EXPECT_FALSE(cipher.PrepareKey());
  std::string out = "untouched";
  EXPECT_FALSE(cipher.Encrypt("plain", &out));
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(cipher.Decrypt("Zm9v", &out));
  EXPECT_EQ(out, "untouched");
}

TEST(PayloadCipher, EmptyInputSucceedsBeforeTheKeyIsLookedAt) {
  // Empty input gives empty output and true even with an empty key, so the empty case is settled
  // before the key is prepared.
  for (const std::string key : {"", "key"}) {
    SCOPED_TRACE(key);
    kvapi::PayloadCipher cipher(key);
    std::string out = "stale";
    EXPECT_TRUE(cipher.Encrypt("", &out));
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_TRUE(cipher.Decrypt("", &out));
    EXPECT_EQ(out, "");
  }
}

TEST(PayloadCipher, PrepareKeyOnceThenReusable) {
  kvapi::PayloadCipher cipher("key");
  // A second PrepareKey after a successful one also succeeds, and the cipher stays usable for
  // several messages.
  EXPECT_TRUE(cipher.PrepareKey());
  EXPECT_TRUE(cipher.PrepareKey());
  std::string first, second;
  EXPECT_TRUE(cipher.Encrypt("same", &first));
  EXPECT_TRUE(cipher.Encrypt("same", &second));
  EXPECT_EQ(first, second);  // fixed IV, fresh chaining per message
}

TEST(PayloadCipher, DecryptionNeverFails) {
  const std::string encoded = Encrypt("right", R"({"a":1})");
  // A wrong key gives other bytes, without an error.
  EXPECT_NE(Decrypt("wrong", encoded), R"({"a":1})");
  // Line breaks in the text are ignored.
  std::string wrapped = encoded;
  // The break at 40 goes in first, so the insertion at 3 does not shift where it lands.
  wrapped.insert(40, "\r\n");
  wrapped.insert(3, "\n");
  EXPECT_EQ(Decrypt("right", wrapped), R"({"a":1})");
  // Text that is no whole block, or not base64 at all, still decrypts to
  // some bytes.
  EXPECT_FALSE(Decrypt("right", encoded.substr(0, 10)).empty());
  EXPECT_FALSE(Decrypt("right", "!!!!").empty());
}

// Input and output are the same string, so each call must read all its input before it writes any
// output.
TEST(PayloadCipher, OutputMayBeTheInput) {
  std::string text = R"({"same":"string"})";
  kvapi::PayloadCipher cipher("key");
  ASSERT_TRUE(cipher.Encrypt(text, &text));
  EXPECT_EQ(text, Encrypt("key", R"({"same":"string"})"));
  ASSERT_TRUE(cipher.Decrypt(text, &text));
  EXPECT_EQ(text, R"({"same":"string"})");
}

TEST(PayloadCipher, SameResultOnBothAesPaths) {
  if (!kvapi::aes::HardwareAvailable()) GTEST_SKIP() << "no AES instructions on this CPU";
  const std::string plaintext(150, 'p');
  // Encrypts on the hardware path, then on the portable path encrypts again and decrypts the
  // hardware result, so agreement is checked both ways; the switch is turned back on afterwards.
  const std::string hardware = Encrypt("key", plaintext);
  kvapi::aes::SetHardwareEnabled(false);
  const std::string portable = Encrypt("key", plaintext);
  const std::string decrypted = Decrypt("key", hardware);
  kvapi::aes::SetHardwareEnabled(true);
  EXPECT_EQ(hardware, portable);
  EXPECT_EQ(decrypted, plaintext);
}

}  // namespace
