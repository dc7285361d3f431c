/*
 * Tests base64 encoding and decoding against the standard vectors, random data of every length
 * below 200 and every byte value. It also covers the decoder's tolerance of line breaks, missing
 * padding and foreign characters, the bounds on every prefix, and the overloads that write into an
 * existing string. Inputs are copied into heap blocks of exactly their size, so that any read past
 * the end shows up under the address sanitizer.
 */
#include "kelvo_sdk/cipher/base64.h"

#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Decodes from a heap block of exactly the text's size, so that the address
// sanitizer sees any read past the end (std::string would hide it behind
// its terminating zero).
std::string DecodeExact(const std::string& text) {
  // For empty text this allocates a zero-length array, which is valid in C++ but gives a pointer
  // that must not be read.
  std::unique_ptr<char[]> block(new char[text.size()]);
  std::copy(text.begin(), text.end(), block.get());
  return kvapi::Base64Decode(block.get(), text.size());
}

// The same exact-size copy, here for the encoder's input bytes.
std::string EncodeExact(const std::string& bytes) {
  std::unique_ptr<char[]> block(new char[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  return kvapi::Base64Encode(block.get(), bytes.size());
}

struct Rfc4648Case {
  const char* bytes;
  const char* text;
};

// None of these byte strings holds a zero byte, so the const char* fields turn into std::string
// without losing anything.
const Rfc4648Case kRfc4648[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesTheStandardVectors) {
  for (const auto& c : kRfc4648) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(EncodeExact(c.bytes), c.text);
  }
}

TEST(Base64, DecodesTheStandardVectors) {
  for (const auto& c : kRfc4648) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeExact(c.text), c.bytes);
  }
}

TEST(Base64, EncodesEveryByteValueAndLengthAndDecodesBack) {
  std::mt19937 random(3);
  for (std::size_t size = 0; size < 200; ++size) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    const std::string text = EncodeExact(bytes);
    // Four characters for each started group of three bytes, padding included: for example, size 4
    // gives (4+2)/3*4 = 8.
    ASSERT_EQ(text.size(), (size + 2) / 3 * 4);
    ASSERT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    ASSERT_EQ(DecodeExact(text), bytes) << text;
  }
  std::string all;
  // Every byte value from 0 to 255 in one string, including a zero byte inside the data.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(DecodeExact(EncodeExact(all)), all);
}

struct TolerantCase {
  std::string text;
  std::string bytes;
  const char* why;
};

TEST(Base64, DecodesTolerantly) {
  // The expected result of the "====" case is built with a std::string literal so that it keeps
  // its one zero byte; `why` becomes the trace label.
  const TolerantCase kCases[] = {
      {"Zm9v\r\nYmFy", "foobar", "line break between quartets"},
      {"\r\nZm9vYmFy\n", "foobar", "line breaks at both ends"},
      {"Zm\r\n9v", "foo", "line break inside a quartet"},
      {"Z\nm\r9\nv", "foo", "a line break between every character"},
      {"\r\n\r\n", "", "only line breaks"},
      {"Zg", "f", "two characters left: one byte"},
      {"Zm8", "fo", "three characters left: two bytes"},
      {"Z", "d", "one character left: one byte from its six bits"},
      {"Zm9vY", "foo`", "a whole quartet, then one character"},
      {"Zm\r", "f", "cut short by the end after a line break"},
      {"Zm!v", "f`/", "a foreign character counts as 0"},
      {"Zm\xff" "v", "f`/", "a byte above 127 counts as 0"},
      {"Zg=x", "f", "a third \"=\" ends the quartet: its fourth is not read"},
      {"Zm=v", "f", "a third \"=\" gives no second byte even before a letter"},
      {"QQ==QUJD", "AABC", "padding in the middle, then more quartets"},
      {"====", "\0"s, "\"=\" in the first two places is a foreign character"},
      {"Zm8=\r\nZm8=", "fofo", "padded quartets across a line break"},
      {"Zm\n8=", "fo", "line break before the padding"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(DecodeExact(c.text), c.bytes);
  }
}

TEST(Base64, DecodesEveryPrefixOfAnyTextWithinItsBounds) {
  // Each prefix ends at a different place in a quartet, with line breaks
  // and padding around; the sanitizer build checks the reads.
  const std::string text = "Zm9v\r\nYm=y\nQQ==Q\rUJD!~Zg=";
  for (std::size_t size = 0; size <= text.size(); ++size) {
    SCOPED_TRACE(size);
    const std::string prefix = text.substr(0, size);
    const std::string bytes = DecodeExact(prefix);
    // This is a bound, not an exact length: each full quartet gives at most 3 bytes and a partial
    // one at most 2. For example, size 7 allows 7/4*3+2 = 5 bytes.
    EXPECT_LE(bytes.size(), size / 4 * 3 + 2);
  }
}

TEST(Base64, OutputOverloadsReplaceTheOldContent) {
  std::string out = "a much longer old content that must go";
  // Each overload replaces the whole old content, and a zero length leaves the string empty.
  kvapi::Base64Encode("foob", 4, &out);
  EXPECT_EQ(out, "Zm9vYg==");
  kvapi::Base64Decode("Zm9v", 4, &out);
  EXPECT_EQ(out, "foo");
  kvapi::Base64Decode("", 0, &out);
  EXPECT_EQ(out, "");
  kvapi::Base64Encode("", 0, &out);
  EXPECT_EQ(out, "");
}

}  // namespace
