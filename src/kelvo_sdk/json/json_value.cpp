/*
 * Builds JSON objects and arrays whose members and strings are allocated from a JsonDocument's
 * memory pool, and turns them into compact text. A JsonDocument hands out objects and arrays bound
 * to its allocator, so it must outlive them. Each setter copies its key and value into that pool
 * and appends a member. ToString runs a JsonTextWriter over the built value.
 */
#include "kelvo_sdk/json/json_value.h"

#include <cstring>

#include "kelvo_sdk/json/json_reader.h"
#include "kelvo_sdk/json/json_text_writer.h"

namespace kvapi {
namespace {

// Strings are stored up to their first zero byte, as a C string would be.
rapidjson::Value CopyString(const std::string& text, JsonAllocator& allocator) {
  const char* data = text.c_str();
  // strlen stops at the first zero byte, so "ab\0c" is stored as "ab" with length 2.
  const auto length = static_cast<rapidjson::SizeType>(std::strlen(data));
  return rapidjson::Value(data, length, allocator);
}

// Starting room for ToString's text; longer output grows by at least doubling.
constexpr std::size_t kToStringInitialCapacity = 1024;

}  // namespace

JsonDocument::JsonDocument()
    : pool_(pool_buffer_, sizeof pool_buffer_), document_(&pool_, kJsonStackCapacity) {}

std::shared_ptr<JsonObject> JsonDocument::CreateObject() {
  // The object keeps a reference to this allocator and not to the document.
  return std::make_shared<JsonObject>(document_.GetAllocator());
}

std::shared_ptr<JsonArray> JsonDocument::CreateArray() {
  return std::make_shared<JsonArray>(document_.GetAllocator());
}

JsonValue::JsonValue(JsonAllocator& allocator, rapidjson::Type type)
    : allocator_(allocator), value_(type) {}

JsonValue::~JsonValue() = default;

JsonObject::JsonObject(JsonAllocator& allocator) : JsonValue(allocator, rapidjson::kObjectType) {}

void JsonObject::AddMember(const char* key, rapidjson::Value& member) {
  rapidjson::Value name(key, static_cast<rapidjson::SizeType>(std::strlen(key)), allocator_);
  // RapidJSON's AddMember moves name and member into the object, leaving both null.
  value_.AddMember(name, member, allocator_);
}

void JsonObject::SetString(const char* key, const std::string& value) {
  rapidjson::Value member = CopyString(value, allocator_);
  AddMember(key, member);
}

void JsonObject::SetInt(const char* key, std::int32_t value) {
  rapidjson::Value member(value);
  AddMember(key, member);
}

void JsonObject::SetInt64(const char* key, std::int64_t value) {
  rapidjson::Value member(static_cast<int64_t>(value));
  AddMember(key, member);
}

void JsonObject::SetBool(const char* key, bool value) {
  rapidjson::Value member(value);
  AddMember(key, member);
}

void JsonObject::SetValue(const char* key, const std::shared_ptr<JsonValue>& value) {
  if (!value) return;
  // Copied before it is added, so even an object added to itself is safe.
  rapidjson::Value member(value->value(), allocator_);
  AddMember(key, member);
}

JsonArray::JsonArray(JsonAllocator& allocator) : JsonValue(allocator, rapidjson::kArrayType) {}

void JsonArray::AddString(const std::string& value) {
  value_.PushBack(CopyString(value, allocator_), allocator_);
}

std::string ToString(const std::shared_ptr<JsonValue>& value) {
  if (!value) return std::string();
  JsonTextWriter writer(kToStringInitialCapacity);
  // A refused value gives the same empty string as a null pointer.
  if (!writer.Value(value->value())) return std::string();
  return writer.Take();
}

}  // namespace kvapi
