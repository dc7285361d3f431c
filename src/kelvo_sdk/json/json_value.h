#pragma once

// Builder side of the JSON model: a document that serves as allocator and
// factory, and the object and array values built from it. Every member,
// element and string lives in the document's memory pool and is released
// with the document, so a document must outlive the values it created.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

namespace kvapi {

class JsonObject;
class JsonArray;

// Memory-pool allocator shared by a document and its values.
using JsonAllocator = rapidjson::Document::AllocatorType;

// Inline first chunk of a document's pool: a request's values fit in it, so
// building one takes no 64 KiB heap chunk.
constexpr std::size_t kJsonDocumentInlineBytes = 2048;

class JsonDocument {
 public:
  JsonDocument();
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // A new empty object / array bound to this document's allocator.
  std::shared_ptr<JsonObject> CreateObject();
  std::shared_ptr<JsonArray> CreateArray();

 private:
  // The pool points into the object: hence neither copyable nor movable.
  alignas(8) char pool_buffer_[kJsonDocumentInlineBytes];
  JsonAllocator pool_;
  // Never serialised; its root stays null.
  rapidjson::Document document_;
};

class JsonValue {
 public:
  virtual ~JsonValue();
  JsonValue(const JsonValue&) = delete;
  JsonValue& operator=(const JsonValue&) = delete;

  const rapidjson::Value& value() const { return value_; }

 protected:
  JsonValue(JsonAllocator& allocator, rapidjson::Type type);

  JsonAllocator& allocator_;
  rapidjson::Value value_;
};

class JsonObject : public JsonValue {
 public:
  // Use JsonDocument::CreateObject; public only for std::make_shared.
  explicit JsonObject(JsonAllocator& allocator);

  // Each call appends one member, even when the key is already present.
  // Keys and strings are copied up to their first zero byte.
  void SetString(const char* key, const std::string& value);
  void SetInt(const char* key, std::int32_t value);
  void SetInt64(const char* key, std::int64_t value);
  void SetBool(const char* key, bool value);
  // Appends a deep copy of the value's object or array, allocated from this
  // object's document; the source may be changed or dropped afterwards.
  // A null pointer appends nothing.
  void SetValue(const char* key, const std::shared_ptr<JsonValue>& value);

 private:
  void AddMember(const char* key, rapidjson::Value& member);
};

class JsonArray : public JsonValue {
 public:
  // Use JsonDocument::CreateArray; public only for std::make_shared.
  explicit JsonArray(JsonAllocator& allocator);

  // Appends a string element, copied up to its first zero byte.
  void AddString(const std::string& value);
};

// Compact UTF-8 text of the value (members in insertion order); an empty
// string for a null pointer or when the writer fails.
std::string ToString(const std::shared_ptr<JsonValue>& value);

}  // namespace kvapi
