/*
 * Tests for the JSON reader helpers. ParseJson fills a rapidjson document and returns true only
 * when the root is an object, and the GetJson getters read one top-level member by name with
 * strict type and range checks. The fixture parses every text into one reused document, so each
 * Parse replaces whatever the previous case left. Table cases name themselves through
 * SCOPED_TRACE, and outputs start at -1, "preset" or nullptr so the tests can tell whether a
 * failing getter still wrote to them. Later tests pin down rejection of non-strict syntax,
 * 100000-level nesting, and a scratch document that outgrows its inline pool.
 */
#include "kelvo_sdk/json/json_reader.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

class JsonReader : public ::testing::Test {
 protected:
  // Returns a reference to the shared document_, so a root taken from one Parse call shows the new
  // text once Parse runs again. The result of ParseJson is dropped here because the getters are
  // expected to fail on any non-object root anyway.
  const rapidjson::Document& Parse(const std::string& text) {
    kvapi::ParseJson(text, &document_);
    return document_;
  }
  // A null allocator makes rapidjson create and own its allocator; kJsonStackCapacity sets the
  // starting size of the parse stack.
  rapidjson::Document document_{nullptr, kvapi::kJsonStackCapacity};
};

TEST_F(JsonReader, Int64Reader) {
  struct Case {
    const char* json;
    bool ok;
    std::int64_t value;
    const char* why;
  };
  // Ranges are exact: 9223372036854775807 reads, but 9223372036854775808 fails instead of
  // wrapping. 1.0 and 1e2 fail because rapidjson keeps them as doubles even when the value is
  // whole.
  const Case kCases[] = {
      {R"({"n":7})", true, 7, "plain integer"},
      {R"({"n":-7})", true, -7, "negative"},
      {R"({"n":9223372036854775807})", true, INT64_MAX, "int64 max"},
      {R"({"n":-9223372036854775808})", true, INT64_MIN, "int64 min"},
      {R"({"n":9223372036854775808})", false, -1, "one past int64 max"},
      {R"({"n":18446744073709551615})", false, -1, "uint64 max"},
      {R"({"n":1.0})", false, -1, "a fraction is not an integer"},
      {R"({"n":1e2})", false, -1, "an exponent is not an integer"},
      {R"({"n":"7"})", false, -1, "string"},
      {R"({"n":true})", false, -1, "boolean"},
      {R"({"n":null})", false, -1, "null"},
      {R"({"N":7})", false, -1, "names compare case-sensitively"},
      {R"({"nn":7})", false, -1, "names compare by length too"},
      {R"({"n":1,"n":2})", true, 1, "the first of duplicate names wins"},
      {R"({"n":"x","n":2})", false, -1, "the first of duplicate names decides, even when wrong"},
      {R"({"x":{"n":7}})", false, -1, "members of nested objects are not searched"},
  };
  // out starts at -1 and every failing case expects -1 back, so a getter that writes before it
  // fails is caught.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::int64_t out = -1;
    EXPECT_EQ(kvapi::GetJsonInt64(Parse(c.json), "n", &out), c.ok);
    EXPECT_EQ(out, c.value);
  }
}

TEST_F(JsonReader, IntReader) {
  struct Case {
    const char* json;
    bool ok;
    std::int32_t value;
    const char* why;
  };
  // The same rules at 32 bits: -2147483648 reads, while -2147483649 and 4294967295 must fail even
  // though they fit an int64.
  const Case kCases[] = {
      {R"({"n":7})", true, 7, "plain integer"},
      {R"({"n":2147483647})", true, INT32_MAX, "int32 max"},
      {R"({"n":-2147483648})", true, INT32_MIN, "int32 min"},
      {R"({"n":2147483648})", false, -1, "one past int32 max"},
      {R"({"n":-2147483649})", false, -1, "one below int32 min"},
      {R"({"n":4294967295})", false, -1, "uint32 max"},
      {R"({"n":0.5})", false, -1, "a fraction is not an integer"},
      {R"({"n":7E0})", false, -1, "an exponent is not an integer"},
      {R"({"n":[7]})", false, -1, "array"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::int32_t out = -1;
    EXPECT_EQ(kvapi::GetJsonInt(Parse(c.json), "n", &out), c.ok);
    EXPECT_EQ(out, c.value);
  }
}

TEST_F(JsonReader, StringReader) {
  std::string out = "preset";
  // A wrong type and a missing name both return false and leave the preset text in place.
  EXPECT_FALSE(kvapi::GetJsonString(Parse(R"({"s":5})"), "s", &out));
  EXPECT_EQ(out, "preset");
  EXPECT_FALSE(kvapi::GetJsonString(Parse(R"({"t":"x"})"), "s", &out));
  EXPECT_EQ(out, "preset");
  EXPECT_TRUE(kvapi::GetJsonString(Parse(R"({"s":"a\"b\u00e9"})"), "s", &out));
  EXPECT_EQ(out, "a\"b\xC3\xA9");
  EXPECT_TRUE(kvapi::GetJsonString(Parse(R"({"s":"ab\u0000cd"})"), "s", &out));
  EXPECT_EQ(out, "ab");
  // An empty string counts as a success and clears out, unlike the failures above.
  EXPECT_TRUE(kvapi::GetJsonString(Parse(R"({"s":""})"), "s", &out));
  EXPECT_EQ(out, "");
}

TEST_F(JsonReader, ArrayReader) {
  const rapidjson::Value* out = nullptr;
  EXPECT_FALSE(kvapi::GetJsonArray(Parse(R"({"a":{}})"), "a", &out));
  EXPECT_EQ(out, nullptr);
  // The neighbouring empty array "b" shows that the lookup takes the named member, not the first
  // array it finds.
  ASSERT_TRUE(kvapi::GetJsonArray(Parse(R"({"a":["x","y"],"b":[]})"), "a", &out));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Size(), 2u);
  EXPECT_STREQ((*out)[1].GetString(), "y");
  EXPECT_EQ(out, &document_["a"]);  // points into the document, not a copy
}

TEST_F(JsonReader, EveryReaderFailsWhenTheValueIsNoObject) {
  // The roots are an array holding the wanted member, a string equal to the name, null, a number,
  // and text that does not parse.
  for (const char* json : {R"([{"k":1}])", R"("k")", "null", "7", "not json"}) {
    SCOPED_TRACE(json);
    const rapidjson::Value& root = Parse(json);
    std::int64_t i64 = -1;
    std::int32_t i32 = -1;
    std::string s = "preset";
    const rapidjson::Value* array = nullptr;
    EXPECT_FALSE(kvapi::GetJsonInt64(root, "k", &i64));
    EXPECT_FALSE(kvapi::GetJsonInt(root, "k", &i32));
    EXPECT_FALSE(kvapi::GetJsonString(root, "k", &s));
    EXPECT_FALSE(kvapi::GetJsonArray(root, "k", &array));
    EXPECT_EQ(i64, -1);
    EXPECT_EQ(i32, -1);
    EXPECT_EQ(s, "preset");
    EXPECT_EQ(array, nullptr);
  }
}

TEST_F(JsonReader, ParsesStrictJsonOnly) {
  // kNull means a parse error that leaves the document null, kOther means a parsed root that is
  // not an object, and kObject is the only case in which ParseJson returns true.
  enum Root { kNull, kObject, kOther };
  struct Case {
    std::string text;
    Root root;
    const char* why;
  };
  // The zero-byte case needs the s suffix so the std::string keeps the bytes after \0; ParseJson
  // still stops at that byte and sees only {}.
  const Case kCases[] = {
      {R"({"a":1})", kObject, "an object"},
      {"{}", kObject, "an empty object"},
      {" \t\r\n{} \t\r\n", kObject, "white space around the root"},
      {"{}\0garbage"s, kObject, "the text ends at its first zero byte"},
      {"[]", kOther, "an array is parsed but is no object"},
      {R"("text")", kOther, "a string is parsed but is no object"},
      {"", kNull, "empty text"},
      {R"({"a":1,})", kNull, "trailing comma in an object"},
      {"[1,]", kNull, "trailing comma in an array"},
      {R"({"a":1} // note)", kNull, "line comment"},
      {R"(/* note */ {"a":1})", kNull, "block comment"},
      {"{}{}", kNull, "two roots"},
      {"{} x", kNull, "garbage after the root"},
      {"{'a':1}", kNull, "single quotes"},
      {R"({"a":NaN})", kNull, "NaN"},
      {R"({"a":01})", kNull, "leading zero"},
      {R"({"a":1)", kNull, "unterminated"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // A document that held an object before must not keep it on failure.
    kvapi::ParseJson("{\"stale\":1}", &document_);
    const bool is_object = kvapi::ParseJson(c.text, &document_);
    EXPECT_EQ(is_object, c.root == kObject);
    // A failed parse must leave the document null with HasParseError set. An array or string root
    // parses cleanly but still makes ParseJson return false.
    EXPECT_EQ(document_.IsNull(), c.root == kNull);
    EXPECT_EQ(document_.HasParseError(), c.root == kNull);
  }
}

// Builds depth copies of open, then inner, then depth copies of close; Nested("[", "", "]", 2)
// gives "[[]]". The reserve is the exact final length.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  std::string text;
  text.reserve((open.size() + close.size()) * depth + inner.size());
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// The 100000-level array text parses without error (IsArray), but ParseJson returns false because
// its root is no object.
TEST_F(JsonReader, DeepNestingCostsNoStack) {
  constexpr int kDepth = 100000;
  const std::string arrays = Nested("[", "", "]", kDepth);
  EXPECT_FALSE(kvapi::ParseJson(arrays, &document_));
  EXPECT_TRUE(document_.IsArray());

  const std::string objects = Nested(R"({"a":)", "{}", "}", kDepth);
  EXPECT_TRUE(kvapi::ParseJson(objects, &document_));
  const rapidjson::Value* inner = &document_;
  // Walks three levels of "a" into the deep object chain and expects another object there.
  for (int i = 0; i < 3; ++i) inner = &(*inner)["a"];
  EXPECT_TRUE(inner->IsObject());

  // Both texts are cut short: the arrays lose their last bracket and the objects are cut in the
  // middle. Each must fail and leave the document null rather than a partial tree.
  for (const std::string& truncated : {arrays.substr(0, arrays.size() - 1), objects.substr(0, objects.size() / 2)}) {
    EXPECT_FALSE(kvapi::ParseJson(truncated, &document_));
    EXPECT_TRUE(document_.IsNull());
  }
}

// A scratch document starts in its inline pool and moves on to heap chunks
// for texts that do not fit; either way the values read back whole, and a
// reused scratch document keeps nothing of the text before.
TEST(JsonScratchDocument, ParsesTextsBeyondItsInlinePoolAndCanBeReused) {
  // Builds 500 quoted ids of more than 20 bytes each, so the text outgrows four times the inline
  // pool, as the next line asserts.
  std::string large = R"({"ids":[)";
  for (int i = 0; i < 500; ++i) large += (i == 0 ? "" : ",") + R"("id-)"s + std::to_string(i) + R"(-padded-past-short")";
  large += R"(],"n":7})";
  ASSERT_GT(large.size(), 4 * kvapi::kJsonScratchBytes);

  kvapi::JsonScratchDocument scratch;
  // Parses the same large text twice into one scratch document, showing that a second parse after
  // heap chunks still reads every value whole.
  for (const std::string* text : {&large, &large}) {
    ASSERT_TRUE(kvapi::ParseJson(*text, &scratch.document()));
    const rapidjson::Value* ids = nullptr;
    ASSERT_TRUE(kvapi::GetJsonArray(scratch.document(), "ids", &ids));
    ASSERT_EQ(ids->Size(), 500u);
    EXPECT_STREQ((*ids)[499].GetString(), "id-499-padded-past-short");
  }
  // A small text parsed afterwards must not keep the earlier "ids" member.
  ASSERT_TRUE(kvapi::ParseJson(R"({"small":"x"})", &scratch.document()));
  EXPECT_FALSE(scratch.document().HasMember("ids"));
  std::string small;
  EXPECT_TRUE(kvapi::GetJsonString(scratch.document(), "small", &small));
  EXPECT_EQ(small, "x");
  // An array root returns false and leaves no object behind, even in the reused scratch document.
  EXPECT_FALSE(kvapi::ParseJson("[1]", &scratch.document()));
  EXPECT_FALSE(scratch.document().IsObject());
}

}  // namespace
