/*
 * Checks two text helpers. VariantToString renders a Variant as JSON-style text with escaped
 * strings and "null" for a null pointer. StringToWString decodes UTF-8 into wide strings. The
 * decoding cases run from a table, each under SCOPED_TRACE so that a failure names its case.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/variant/variant.h"
#include "framework/variant_to_string.h"
#include "util/stringhelp.h"

using base::variant::Variant;
using base::variant::VariantType;

namespace {

TEST(VariantToStringTest, RendersValues) {
  Variant map(VariantType::kMap);
  map["s"] = Variant("a\"b\\c\n");
  map["n"] = Variant(-3);
  map["m"] = Variant(VariantType::kMap);
  Variant list(VariantType::kList);
  list.Append(Variant::Bool(true));
  list.Append(Variant());
  map["l"] = list;
  EXPECT_EQ(framework::VariantToString(&map),
            R"({"s":"a\"b\\c\n","n":-3,"m":{},"l":[true,null]})");
  EXPECT_EQ(framework::VariantToString(nullptr), "null");
  const Variant control(std::string("\x01", 1));
  EXPECT_EQ(framework::VariantToString(&control), R"("\u0001")");
}

std::wstring Wide(std::initializer_list<unsigned> units) {
  std::wstring out;
  for (unsigned u : units) out.push_back(static_cast<wchar_t>(u));
  return out;
}

TEST(StringToWStringTest, DecodesUtf8) {
  using util::stringhelp::StringToWString;
  struct Case {
    std::string in;
    std::wstring out;
    const char* why;
  };
  // The expected form depends on the width of wchar_t: 16-bit units need a surrogate pair, while
  // 32-bit units hold the code point whole.
  const std::wstring emoji =
      sizeof(wchar_t) == 2 ? Wide({0xD83D, 0xDE00}) : Wide({0x1F600});
  // For invalid input the expected output has one replacement unit per rejected byte: one for the
  // stray byte, two for the cut-short and overlong sequences, and three for the encoded surrogate.
  const Case kCases[] = {
      {"", L"", "empty"},
      {"abc", L"abc", "ASCII"},
      {"\xC3\xA9", Wide({0xE9}), "two bytes"},
      {"\xE2\x82\xAC", Wide({0x20AC}), "three bytes"},
      {"\xF0\x9F\x98\x80", emoji, "four bytes: a surrogate pair where wchar_t has 16 bits"},
      {"a\xFF" "b", Wide({'a', 0xFFFD, 'b'}), "a byte that starts nothing"},
      {"\xE2\x82", Wide({0xFFFD, 0xFFFD}), "a sequence cut short"},
      {"\xC0\xAF", Wide({0xFFFD, 0xFFFD}), "an overlong form"},
      {"\xED\xA0\x80", Wide({0xFFFD, 0xFFFD, 0xFFFD}), "an encoded surrogate"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(StringToWString(c.in), c.out);
  }
}

}  // namespace
