#include "kelvo_sdk/json/json_reader.h"

#include <algorithm>

namespace kvapi {
namespace {

// The first member named `key`, or null when `value` is no object or has
// no such member. FindMember compares name length and bytes exactly and
// returns the first match, which settles duplicate names.
const rapidjson::Value* FindMember(const rapidjson::Value& value, const char* key) {
  if (!value.IsObject() || key == nullptr) return nullptr;
  const auto it = value.FindMember(key);
  if (it == value.MemberEnd()) return nullptr;
  return &it->value;
}

}  // namespace

JsonScratchDocument::JsonScratchDocument()
    : pool_(pool_buffer_, sizeof pool_buffer_),
      document_(&pool_, kJsonStackCapacity, &stack_allocator_) {}

bool ParseJson(const std::string& text, rapidjson::Document* document) {
  if (document == nullptr) return false;
  // A failed parse keeps the previous root; start from null so that a
  // reused document cannot pass off an old root as the answer.
  document->SetNull();
  // Default grammar, iterative: the nesting depth of a hostile text costs
  // heap, not stack. c_str() ends the text at its first zero byte.
  document->Parse<rapidjson::kParseIterativeFlag>(text.c_str());
  if (document->HasParseError()) {
    document->SetNull();
    return false;
  }
  return document->IsObject();
}

bool GetJsonInt64(const rapidjson::Value& value, const char* key, std::int64_t* out) {
  const rapidjson::Value* member = FindMember(value, key);
  // Numbers written with a fraction or exponent are doubles, never Int64.
  if (member == nullptr || !member->IsInt64() || out == nullptr) return false;
  *out = member->GetInt64();
  return true;
}

bool GetJsonInt(const rapidjson::Value& value, const char* key, std::int32_t* out) {
  const rapidjson::Value* member = FindMember(value, key);
  if (member == nullptr || !member->IsInt() || out == nullptr) return false;
  *out = member->GetInt();
  return true;
}

bool GetJsonArray(const rapidjson::Value& value, const char* key, const rapidjson::Value** out) {
  const rapidjson::Value* member = FindMember(value, key);
  if (member == nullptr || !member->IsArray() || out == nullptr) return false;
  *out = member;
  return true;
}

bool GetJsonString(const rapidjson::Value& value, const char* key, std::string* out) {
  const rapidjson::Value* member = FindMember(value, key);
  if (member == nullptr || !member->IsString() || out == nullptr) return false;
  const char* begin = member->GetString();
  const char* end = begin + member->GetStringLength();
  out->assign(begin, std::find(begin, end, '\0'));
  return true;
}

}  // namespace kvapi
