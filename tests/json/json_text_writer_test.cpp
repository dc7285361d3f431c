#include "kelvo_sdk/json/json_text_writer.h"

#include <string>

#include <gtest/gtest.h>

#include "kelvo_sdk/json/json_value.h"

namespace {

using namespace std::string_literals;

// The writer must give the JSON model's text for the same members: the
// messenger reads both, and tests elsewhere pin the model's form.
TEST(JsonTextWriter, StringsAreEscapedAndCutAsTheModelDoesIt) {
  const std::string samples[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      "\b\f\n\r\t\x01\x1f\x7f",
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
      "cut\0here"s,
      // Longer than any room reserved up front, most of it escaped.
      std::string(3000, '\n') + std::string(3000, 'x'),
  };
  for (const std::string& sample : samples) {
    SCOPED_TRACE(testing::PrintToString(sample.substr(0, 40)));
    kvapi::JsonDocument document;
    auto object = document.CreateObject();
    object->SetString(sample.c_str(), sample);
    auto array = document.CreateArray();
    array->AddString(sample);
    object->SetValue("list", array);

    kvapi::JsonTextWriter writer(0);
    writer.StartObject();
    writer.Key(sample.c_str());
    writer.String(sample);
    writer.Key("list");
    writer.StartArray();
    writer.String(sample);
    writer.EndArray();
    writer.EndObject();
    EXPECT_EQ(writer.Take(), kvapi::ToString(object));
  }
}

TEST(JsonTextWriter, NumbersAndBooleans) {
  kvapi::JsonTextWriter writer(16);
  writer.StartArray();
  writer.Int(INT32_MIN);
  writer.Int64(INT64_MAX);
  writer.Int64(-1);
  writer.Bool(true);
  writer.Bool(false);
  writer.EndArray();
  EXPECT_EQ(writer.Take(), "[-2147483648,9223372036854775807,-1,true,false]");
}

// The unescaped string takes its separator like any other value, wherever
// it stands.
TEST(JsonTextWriter, UnescapedStringTakesItsPlace) {
  kvapi::JsonTextWriter writer(64);
  writer.StartObject();
  writer.Key("first");
  writer.UnescapedString("QUJD");
  writer.Key("n");
  writer.Int(1);
  writer.Key("list");
  writer.StartArray();
  writer.UnescapedString("");
  writer.UnescapedString("ab+/=");
  writer.EndArray();
  writer.Key("last");
  writer.UnescapedString("eHl6");
  writer.EndObject();
  EXPECT_EQ(writer.Take(), R"({"first":"QUJD","n":1,"list":["","ab+/="],"last":"eHl6"})");
}

// Deeper than the writer's inline level stack: it grows, the text stays right.
TEST(JsonTextWriter, NestsBeyondItsInlineLevels) {
  constexpr int kDepth = 200;
  kvapi::JsonTextWriter writer(0);
  for (int i = 0; i < kDepth; ++i) writer.StartArray();
  writer.Int(7);
  for (int i = 0; i < kDepth; ++i) writer.EndArray();
  EXPECT_EQ(writer.Take(), std::string(kDepth, '[') + "7" + std::string(kDepth, ']'));
}

}  // namespace
