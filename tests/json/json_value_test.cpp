/*
 * Checks the JSON building model: a JsonDocument creates objects and arrays, setters append
 * members, and ToString writes compact text. Members keep their insertion order and every
 * duplicate name is kept, integers print in exact decimal, and strings are escaped and cut at
 * their first zero byte. SetValue copies the source's current contents deeply, so later changes to
 * the source, a destroyed source document, or copying an object into itself leave the target's
 * text unaffected.
 */
#include "kelvo_sdk/json/json_value.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "kelvo_sdk/json/json_reader.h"

namespace {

using namespace std::string_literals;

TEST(JsonValue, EmptyObjectAndArray) {
  kvapi::JsonDocument document;
  EXPECT_EQ(kvapi::ToString(document.CreateObject()), "{}");
  EXPECT_EQ(kvapi::ToString(document.CreateArray()), "[]");
  // A null value serializes to empty text, not to null.
  EXPECT_EQ(kvapi::ToString(nullptr), "");
}

TEST(JsonValue, MembersInInsertionOrderWithDuplicates) {
  kvapi::JsonDocument document;
  auto object = document.CreateObject();
  object->SetString("z", "last letter");
  object->SetInt("a", 1);
  object->SetBool("m", true);
  object->SetBool("b", false);
  object->SetInt("a", 2);  // a second member, not a replacement
  const std::string text = kvapi::ToString(object);
  EXPECT_EQ(text, R"({"z":"last letter","a":1,"m":true,"b":false,"a":2})");

  // When the text is read back, GetJsonInt takes the first of the two "a" members, so the value is
  // 1.
  rapidjson::Document parsed;
  ASSERT_TRUE(kvapi::ParseJson(text, &parsed));
  std::int32_t a = 0;
  EXPECT_TRUE(kvapi::GetJsonInt(parsed, "a", &a));
  EXPECT_EQ(a, 1);
}

TEST(JsonValue, IntegersInExactDecimal) {
  kvapi::JsonDocument document;
  auto object = document.CreateObject();
  object->SetInt("neg", -42);
  object->SetInt("min", std::numeric_limits<std::int32_t>::min());
  object->SetInt64("big", 1234567890123456789LL);
  object->SetInt64("beyond32", 4294967296LL);
  object->SetInt64("min64", std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(kvapi::ToString(object),
            R"({"neg":-42,"min":-2147483648,"big":1234567890123456789,"beyond32":4294967296,)"
            R"("min64":-9223372036854775808})");
}

TEST(JsonValue, StringsAreEscapedAndCutAtTheirFirstZeroByte) {
  kvapi::JsonDocument document;
  auto object = document.CreateObject();
  object->SetString("quote", "say \"hi\"\\\n");
  // The s suffix keeps the bytes after the zero byte in the std::string, so the cut to "ab" is
  // done by the model, not by the literal.
  object->SetString("cut", "ab\0cd"s);
  object->SetString("utf8", "\xE4\xBD\xA0\xE5\xA5\xBD");
  auto array = document.CreateArray();
  array->AddString("x\0y"s);
  array->AddString("");
  object->SetValue("list", array);
  EXPECT_EQ(kvapi::ToString(object),
            "{\"quote\":\"say \\\"hi\\\"\\\\\\n\",\"cut\":\"ab\",\"utf8\":\"\xE4\xBD\xA0\xE5\xA5\xBD\","
            "\"list\":[\"x\",\"\"]}");
}

TEST(JsonValue, SetValueCopiesDeeply) {
  kvapi::JsonDocument document;
  auto object = document.CreateObject();
  {
    auto array = document.CreateArray();
    array->AddString("one");
    auto inner = document.CreateObject();
    inner->SetInt("n", 1);
    object->SetValue("array", array);
    object->SetValue("inner", inner);
    // Changes after the copy stay with the source.
    array->AddString("two");
    inner->SetInt("m", 2);
    EXPECT_EQ(kvapi::ToString(array), R"(["one","two"])");
  }  // sources dropped
  // A null source adds no member at all: "nothing" does not appear in the text.
  object->SetValue("nothing", nullptr);
  EXPECT_EQ(kvapi::ToString(object), R"({"array":["one"],"inner":{"n":1}})");
}

TEST(JsonValue, SetValueAcrossDocumentsAndIntoItself) {
  kvapi::JsonDocument target_document;
  auto target = target_document.CreateObject();
  {
    kvapi::JsonDocument source_document;
    auto source = source_document.CreateArray();
    source->AddString("copied");
    target->SetValue("from", source);
  }  // the source document and its pool are gone
  // Copying target into itself takes a snapshot before the new member exists, so "self" holds only
  // "from" and serialization ends.
  target->SetValue("self", target);
  EXPECT_EQ(kvapi::ToString(target), R"({"from":["copied"],"self":{"from":["copied"]}})");
}

TEST(JsonValue, RequestContentPattern) {
  kvapi::JsonDocument document;
  auto content = document.CreateObject();
  content->SetString("login_open_userid", "u1");
  auto ids = document.CreateArray();
  ids->AddString("a");
  ids->AddString("b");
  content->SetValue("selected_open_user_ids", ids);
  content->SetInt64("request_time", 1700000000);
  // Serializing through the shared_ptr<JsonValue> that content converts to must give the same
  // text.
  const std::shared_ptr<kvapi::JsonValue> base = content;
  EXPECT_EQ(kvapi::ToString(base),
            R"({"login_open_userid":"u1","selected_open_user_ids":["a","b"],"request_time":1700000000})");
}

}  // namespace
