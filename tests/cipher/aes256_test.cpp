/*
 * Checks the AES-256 block cipher and its CBC helpers against published vectors and against
 * themselves. Each parameterised test runs twice through the AesPathTest fixture, once with the
 * hardware path enabled and once with the portable tables. The last test builds one cipher of each
 * kind by calling SetHardwareEnabled before each construction, and relies on every cipher keeping
 * the path chosen when it was built.
 */
#include "kelvo_sdk/cipher/aes256.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/aes_paths.h"
#include "support/test_hex.h"

namespace {

using kvapi_test::FromHex;
using kvapi_test::ToHex;

// Runs the same checks on the AES instructions and on the portable tables.
class Aes256Test : public kvapi_test::AesPathTest {};

TEST_P(Aes256Test, SelectsThePathAskedFor) {
  const std::vector<std::uint8_t> key(32, 7);
  kvapi::aes::Aes256 cipher(key.data());
  // uses_hardware reports the path of this one cipher and HardwareEnabled reports the global
  // switch; both must follow the parameter.
  EXPECT_EQ(cipher.uses_hardware(), GetParam());
  EXPECT_EQ(kvapi::aes::HardwareEnabled(), GetParam());
}

TEST_P(Aes256Test, SingleBlockKnownAnswer) {
  // AES-256 example vector of the AES standard.
  const auto key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  auto block = FromHex("00112233445566778899aabbccddeeff");
  kvapi::aes::Aes256 cipher(key.data());
  cipher.EncryptBlock(block.data());
  EXPECT_EQ(ToHex(block), "8ea2b7ca516745bfeafc49904b496089");
  cipher.DecryptBlock(block.data());
  EXPECT_EQ(ToHex(block), "00112233445566778899aabbccddeeff");
}

// CBC-AES256 example of the block cipher modes recommendation.
const char kCbcKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kCbcIv[] = "000102030405060708090a0b0c0d0e0f";
const char kCbcPlain[] =
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710";
const char kCbcCipher[] =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
    "9cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461"
    "b2eb05e2c39be9fcda6c19078c6a9d1b";

TEST_P(Aes256Test, CbcEncryptKnownAnswer) {
  const auto key = FromHex(kCbcKey);
  const auto iv = FromHex(kCbcIv);
  auto data = FromHex(kCbcPlain);
  const kvapi::aes::Aes256 cipher(key.data());
  cipher.EncryptCbc(iv.data(), data.data(), data.size());
  EXPECT_EQ(ToHex(data), kCbcCipher);
}

TEST_P(Aes256Test, CbcDecryptKnownAnswer) {
  const auto key = FromHex(kCbcKey);
  const auto iv = FromHex(kCbcIv);
  // One to three blocks take the one-at-a-time path, four the wide one.
  for (std::size_t blocks = 1; blocks <= 4; ++blocks) {
    SCOPED_TRACE(blocks);
    // Each block is 32 hex characters, so this prefix holds exactly `blocks` blocks. The same
    // prefix of the plaintext is the expected result, because CBC decryption of the first n blocks
    // needs only those blocks and the IV.
    auto data = FromHex(std::string(kCbcCipher, 32 * blocks));
    kvapi::aes::Aes256 cipher(key.data());
    cipher.DecryptCbc(iv.data(), data.data(), data.size());
    EXPECT_EQ(ToHex(data), std::string(kCbcPlain, 32 * blocks));
  }
}

TEST_P(Aes256Test, CbcDecryptUndoesEncryptForEveryBlockCount) {
  std::mt19937 random(42);
  std::vector<std::uint8_t> key(32), iv(16);
  for (auto& b : key) b = static_cast<std::uint8_t>(random());
  for (auto& b : iv) b = static_cast<std::uint8_t>(random());
  // Zero blocks checks a buffer shorter than one block. Eleven blocks is two groups of four plus
  // three single blocks, so both the wide path and the one-at-a-time path run.
  for (std::size_t blocks = 0; blocks <= 11; ++blocks) {
    SCOPED_TRACE(blocks);
    std::vector<std::uint8_t> plain(blocks * 16 + 5);  // the 5 extra bytes must stay as they are
    for (auto& b : plain) b = static_cast<std::uint8_t>(random());
    auto data = plain;
    kvapi::aes::Aes256 cipher(key.data());
    cipher.EncryptCbc(iv.data(), data.data(), data.size());
    // With no whole block nothing is encrypted, so only then may the data equal the plaintext.
    if (blocks > 0) {
      EXPECT_NE(data, plain);
    }
    EXPECT_TRUE(std::equal(plain.end() - 5, plain.end(), data.end() - 5));
    cipher.DecryptCbc(iv.data(), data.data(), data.size());
    EXPECT_EQ(data, plain);
  }
}

// Runs every TEST_P of the suite with true (hardware) and false (portable), naming each instance
// through AesPathName.
INSTANTIATE_TEST_SUITE_P(Paths, Aes256Test, ::testing::Values(true, false), kvapi_test::AesPathName);

TEST(Aes256Paths, HardwareAndPortableAgreeOnRandomInput) {
  if (!kvapi::aes::HardwareAvailable()) GTEST_SKIP() << "no AES instructions on this CPU";
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    // The data is 1 to 20 whole blocks, so lengths below, at and above the four-block width are
    // all drawn.
    std::vector<std::uint8_t> key(32), iv(16), data(16 * (1 + random() % 20));
    for (auto& b : key) b = static_cast<std::uint8_t>(random());
    for (auto& b : iv) b = static_cast<std::uint8_t>(random());
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    auto hardware = data, portable = data;
    kvapi::aes::SetHardwareEnabled(true);
    kvapi::aes::Aes256 hardware_cipher(key.data());
    kvapi::aes::SetHardwareEnabled(false);
    kvapi::aes::Aes256 portable_cipher(key.data());
    // The switch is set back to true before the ciphers are used; each cipher keeps the path it
    // was built with.
    kvapi::aes::SetHardwareEnabled(true);
    hardware_cipher.EncryptCbc(iv.data(), hardware.data(), hardware.size());
    portable_cipher.EncryptCbc(iv.data(), portable.data(), portable.size());
    ASSERT_EQ(hardware, portable);
    hardware_cipher.DecryptCbc(iv.data(), hardware.data(), hardware.size());
    portable_cipher.DecryptCbc(iv.data(), portable.data(), portable.size());
    ASSERT_EQ(hardware, data);
    ASSERT_EQ(portable, data);
  }
}

}  // namespace
