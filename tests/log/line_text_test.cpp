/*
 * Checks how LineText turns single values into text and how chained pieces join. A helper streams
 * one value into a fresh LineText and returns str(). A table pairs each result with the expected
 * text and a reason shown through SCOPED_TRACE on failure. Pointers are checked only by length and
 * ends, since their width depends on the platform.
 */
#include "kelvo_sdk/log/line_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using kelvo::logging::LineText;

template <typename T>
std::string Format(const T& value) {
  LineText text;
  text << value;
  return text.str();
}

TEST(LineTextTest, WritesEachKindOfPieceAsTheHostLogShowsIt) {
  struct Case {
    std::string got;
    const char* want;
    const char* why;
  };
  const Case kCases[] = {
      {Format("plain"), "plain", "a C string"},
      {Format(static_cast<const char*>(nullptr)), "(null)", "a null C string does not crash the statement"},
      {Format(std::string("std::string")), "std::string", "a string"},
      {Format('x'), "x", "a char is a character, not a number"},
      {Format(true), "true", "a bool is a word"},
      {Format(-12), "-12", "int"},
      {Format(7u), "7", "unsigned"},
      {Format(static_cast<short>(-3)), "-3", "short widens"},
      {Format(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808", "int64 min"},
      {Format(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615", "uint64 max"},
      {Format(1.25), "1.25", "a double"},
      {Format(1.25f), "1.25", "a float widens"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.got, c.want);
  }
}

// The pointer 0xabc is written as "0x" plus two hex digits per byte, so on a 64-bit build the text
// is 18 characters and ends in "abc".
TEST(LineTextTest, APointerIsHexOfItsFullWidth) {
  const std::string text = Format(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0xabc)));
  EXPECT_EQ(text.size(), 2 + 2 * sizeof(void*));
  EXPECT_EQ(text.substr(0, 2), "0x");
  EXPECT_EQ(text.substr(text.size() - 3), "abc");
}

TEST(LineTextTest, PiecesAppendInOrder) {
  LineText text;
  text << "code " << 630001 << ", " << std::string("ok") << '!';
  EXPECT_EQ(text.str(), "code 630001, ok!");
}

}  // namespace
