// Parsing and the four typed readers on any text, checked against a direct
// walk of the DOM; the iterative parse against RapidJSON's recursive one
// where the nesting is shallow enough for the latter; and the builder's
// text, with the fuzzed strings in it, read back through the readers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "kelvo_sdk/json/json_reader.h"
#include "kelvo_sdk/json/json_value.h"
#include "support/fuzz_check.h"
#include "support/json_probe.h"

namespace {

using fuzz::FirstMember;
using fuzz::NestingDepth;

// Keys the library reads, plus a few that catch near misses.
const char* const kKeys[] = {"respid", "error_code", "error_message", "command", "content", "new_sk_content",
                             "new_sk", "code", "expire_time", "contacts", "id", "open_user_id_list",
                             "selected_ticket", "expires_in", "selected_user_count", "login_open_userid",
                             "", "Respid", "respid ", "a"};

void CheckReaders(const rapidjson::Value& value, const char* key) {
  const rapidjson::Value* member = FirstMember(value, key);

  std::int64_t i64 = -7;
  const bool got_i64 = kvapi::GetJsonInt64(value, key, &i64);
  FUZZ_CHECK(got_i64 == (member != nullptr && member->IsInt64()), "GetJsonInt64 success");
  FUZZ_CHECK(got_i64 ? i64 == member->GetInt64() : i64 == -7, "GetJsonInt64 output");

  std::int32_t i32 = -7;
  const bool got_i32 = kvapi::GetJsonInt(value, key, &i32);
  FUZZ_CHECK(got_i32 == (member != nullptr && member->IsInt()), "GetJsonInt success");
  FUZZ_CHECK(got_i32 ? i32 == member->GetInt() : i32 == -7, "GetJsonInt output");
  if (got_i32) FUZZ_CHECK(got_i64 && i64 == i32, "a 32-bit integer is also a 64-bit one");

  const rapidjson::Value* array = nullptr;
  const bool got_array = kvapi::GetJsonArray(value, key, &array);
  FUZZ_CHECK(got_array == (member != nullptr && member->IsArray()), "GetJsonArray success");
  FUZZ_CHECK(got_array ? array == member : array == nullptr, "GetJsonArray output");

  std::string text = "untouched";
  const bool got_string = kvapi::GetJsonString(value, key, &text);
  FUZZ_CHECK(got_string == (member != nullptr && member->IsString()), "GetJsonString success");
  if (got_string) {
    const std::string whole(member->GetString(), member->GetStringLength());
    FUZZ_CHECK(text == whole.substr(0, whole.find('\0')), "GetJsonString cuts at the first zero");
  } else {
    FUZZ_CHECK(text == "untouched", "GetJsonString output");
  }

  // A missing output pointer is a failure, never a write.
  FUZZ_CHECK(!kvapi::GetJsonInt64(value, key, nullptr), "null output");
  FUZZ_CHECK(!kvapi::GetJsonString(value, key, nullptr), "null output");
}

// Equality in member order (RapidJSON's operator== looks members up by
// name, which is meaningless with duplicate names). Shallow documents only.
bool SameValue(const rapidjson::Value& a, const rapidjson::Value& b) {
  if (a.GetType() != b.GetType()) return false;
  if (a.IsObject()) {
    if (a.MemberCount() != b.MemberCount()) return false;
    for (auto x = a.MemberBegin(), y = b.MemberBegin(); x != a.MemberEnd(); ++x, ++y) {
      if (x->name != y->name || !SameValue(x->value, y->value)) return false;
    }
    return true;
  }
  if (a.IsArray()) {
    if (a.Size() != b.Size()) return false;
    for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
      if (!SameValue(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

// The fuzzed strings through the builder and back through the readers.
void CheckBuilderRoundTrip(const std::vector<std::string>& strings, std::int64_t number) {
  kvapi::JsonDocument document;
  auto object = document.CreateObject();
  auto array = document.CreateArray();
  for (const auto& s : strings) array->AddString(s);
  for (std::size_t i = 0; i < strings.size(); ++i) {
    object->SetString(("s" + std::to_string(i)).c_str(), strings[i]);
  }
  object->SetInt64("i64", number);
  object->SetInt("i32", static_cast<std::int32_t>(number));
  object->SetBool("flag", (number & 1) != 0);
  object->SetValue("list", array);
  array.reset();  // the copy must not depend on the source

  const std::string text = kvapi::ToString(object);
  rapidjson::Document parsed(nullptr, kvapi::kJsonStackCapacity);
  FUZZ_CHECK(kvapi::ParseJson(text, &parsed), "the builder's text must parse as an object");
  for (std::size_t i = 0; i < strings.size(); ++i) {
    std::string back;
    FUZZ_CHECK(kvapi::GetJsonString(parsed, ("s" + std::to_string(i)).c_str(), &back), "string member");
    FUZZ_CHECK(back == strings[i].substr(0, strings[i].find('\0')), "string survives the round trip");
  }
  std::int64_t i64 = 0;
  std::int32_t i32 = 0;
  FUZZ_CHECK(kvapi::GetJsonInt64(parsed, "i64", &i64) && i64 == number, "64-bit member");
  FUZZ_CHECK(kvapi::GetJsonInt(parsed, "i32", &i32) && i32 == static_cast<std::int32_t>(number), "32-bit member");
  const rapidjson::Value* list = nullptr;
  FUZZ_CHECK(kvapi::GetJsonArray(parsed, "list", &list) && list->Size() == strings.size(), "array member");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  rapidjson::Document document(nullptr, kvapi::kJsonStackCapacity);
  const bool is_object = kvapi::ParseJson(text, &document);
  FUZZ_CHECK(is_object == document.IsObject(), "ParseJson's result is whether the root is an object");

  // The grammar is RapidJSON's default one; only the recursion differs.
  if (NestingDepth(text) < 200) {
    rapidjson::Document recursive;
    recursive.Parse(text.c_str());
    if (recursive.HasParseError()) {
      FUZZ_CHECK(document.IsNull(), "the iterative parse accepted what the recursive one refused");
    } else {
      FUZZ_CHECK(SameValue(recursive, document), "iterative and recursive parses differ");
    }
  }

  // A reused document must not keep an earlier root after a failed parse.
  rapidjson::Document reused(nullptr, kvapi::kJsonStackCapacity);
  kvapi::ParseJson("{\"respid\":1}", &reused);
  FUZZ_CHECK(kvapi::ParseJson(text, &reused) == is_object, "reused document");
  if (!is_object) FUZZ_CHECK(!reused.IsObject(), "a failed parse leaves no old root behind");

  for (const char* key : kKeys) CheckReaders(document, key);
  std::vector<std::string> strings;
  if (document.IsObject()) {
    std::size_t members = 0;
    for (auto it = document.MemberBegin(); it != document.MemberEnd() && members < 32; ++it, ++members) {
      const std::string name(it->name.GetString(), it->name.GetStringLength());
      CheckReaders(document, name.c_str());  // cut at a zero byte: must still find exactly that name
      // Readers on values that are not objects always fail.
      if (!it->value.IsObject()) {
        std::int64_t out = 0;
        FUZZ_CHECK(!kvapi::GetJsonInt64(it->value, "respid", &out), "reader on a non-object");
      } else {
        CheckReaders(it->value, "id");
      }
      if (it->value.IsString() && strings.size() < 8) {
        strings.emplace_back(it->value.GetString(), it->value.GetStringLength());
      }
    }
  }
  strings.push_back(text.substr(0, 64));  // raw bytes, zeros and broken UTF-8 included
  std::int64_t number = 0;
  for (std::size_t i = 0; i < 8 && i < size; ++i) number = (number << 8) | data[i];
  CheckBuilderRoundTrip(strings, number);
  return 0;
}
