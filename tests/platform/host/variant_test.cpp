/*
 * Exercises base::variant::Variant as a value type: map members read through keyed getters, list
 * access, copy and move, and how readers behave on wrong types or absent keys. SampleMap builds a
 * fresh map with one member of each kind the reader tests need, so every test works on its own
 * instance. In every case tested here the keyed readers return a non-null pointer and fall back to
 * empty text or zero, so callers can chain them without checks.
 */
#include "base/variant/variant.h"

#include <gtest/gtest.h>

#include <string>

using base::variant::Variant;
using base::variant::VariantType;

namespace {

Variant SampleMap() {
  Variant map(VariantType::kMap);
  map["text"] = Variant(std::string("hello"));
  map["number"] = Variant(42);
  // 2^32 + 5 has 5 in its low 32 bits, which is what GetInt32 is expected to return for this
  // member.
  map["big"] = Variant::Int64((std::int64_t{1} << 32) + 5);
  map["nested"] = Variant(VariantType::kMap);
  map["empty"] = Variant("");
  return map;
}

TEST(VariantTest, TypeSevenIsAnEmptyMap) {
  // Cast from a raw 7; the checks below expect it to behave as an empty map.
  Variant map(static_cast<VariantType>(7));
  EXPECT_TRUE(map.IsMap());
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_FALSE(map.Has("anything"));
}

TEST(VariantTest, KeyedReadersFollowTheMemberType) {
  const Variant map = SampleMap();
  struct Case {
    const char* key;
    bool has;
    const char* cstr;
    int int32;
    const char* why;
  };
  const Case kCases[] = {
      {"text", true, "hello", 0, "a text member"},
      {"number", true, "", 42, "an integer read as text is empty"},
      {"big", true, "", 5, "a 64-bit integer read as int32 keeps its low 32 bits"},
      {"nested", true, "", 0, "a map member reads as empty and 0"},
      {"empty", true, "", 0, "an empty text is present"},
      {"absent", false, "", 0, "an absent key reads as empty and 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(map.Has(c.key), c.has);
    const char* text = map.GetCStr(c.key);
    // A null here would break the rule that readers always give text, so the case stops at once.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.cstr);
    EXPECT_EQ(map.GetString(c.key), c.cstr);
    EXPECT_EQ(map.GetInt32(c.key), c.int32);
  }
}

TEST(VariantTest, GetCStrDefaultOnlyForAbsentOrNonText) {
  const Variant map = SampleMap();
  EXPECT_STREQ(map.GetCStr("text", "fallback"), "hello");
  EXPECT_STREQ(map.GetCStr("absent", "fallback"), "fallback");
  EXPECT_STREQ(map.GetCStr("number", "fallback"), "fallback");
  // A null default still yields empty text rather than a null pointer.
  ASSERT_NE(map.GetCStr("absent", nullptr), nullptr);
  EXPECT_STREQ(map.GetCStr("absent", nullptr), "");
}

TEST(VariantTest, ReadsOnValuesThatAreNotMapsAreDefaults) {
  const Variant values[] = {Variant(), Variant("text"), Variant(7), Variant(VariantType::kList)};
  for (const auto& value : values) {
    EXPECT_FALSE(value.Has("text"));
    EXPECT_STREQ(value.GetCStr("text"), "");
    EXPECT_EQ(value.GetInt32("text"), 0);
    EXPECT_EQ(value.Find("text"), nullptr);
  }
}

TEST(VariantTest, CopiesAreIndependent) {
  Variant original = SampleMap();
  Variant copy = original;
  copy["text"] = Variant("changed");
  EXPECT_STREQ(original.GetCStr("text"), "hello");
  EXPECT_STREQ(copy.GetCStr("text"), "changed");
  // Equality compares contents: two separately built sample maps are equal, while the changed copy
  // differs from its source.
  EXPECT_EQ(Variant(SampleMap()), SampleMap());
  EXPECT_NE(copy, original);
}

TEST(VariantTest, SubscriptReplacesAndKeepsInsertionOrder) {
  Variant map(VariantType::kMap);
  map["b"] = Variant(1);
  map["a"] = Variant(2);
  map["b"] = Variant(3);
  EXPECT_EQ(map.Keys(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(map.GetInt32("b"), 3);
}

TEST(VariantTest, SubscriptOnANonMapMakesItAMap) {
  Variant value("text");
  value["key"] = Variant("v");
  EXPECT_TRUE(value.IsMap());
  EXPECT_STREQ(value.GetCStr("key"), "v");
}

TEST(VariantTest, AssigningAMemberToItsOwnMapIsSafe) {
  Variant map = SampleMap();
  // The right side refers into map itself, so the member has to be read before the old contents go
  // away; the map ends up as the empty nested map.
  map = *map.Find("nested");
  EXPECT_TRUE(map.IsMap());
  EXPECT_EQ(map.Size(), 0u);
}

TEST(VariantTest, NullTextPointerIsEmptyText) {
  const Variant value(static_cast<const char*>(nullptr));
  EXPECT_TRUE(value.IsString());
  EXPECT_EQ(value.AsString(), "");
}

TEST(VariantTest, MovedFromValueIsNull) {
  Variant source("text");
  Variant target = std::move(source);
  EXPECT_TRUE(source.IsNull());  // NOLINT(bugprone-use-after-move): defined here
  EXPECT_STREQ(source.GetCStr("x"), "");
  EXPECT_EQ(target.AsString(), "text");
}

TEST(VariantTest, Lists) {
  Variant list(VariantType::kList);
  list.Append(Variant(1));
  list.Append(Variant("two"));
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.At(0)->AsInt64(), 1);
  EXPECT_EQ(list.At(1)->AsString(), "two");
  // An index past the end gives a null pointer rather than failing.
  EXPECT_EQ(list.At(2), nullptr);
}

}  // namespace
