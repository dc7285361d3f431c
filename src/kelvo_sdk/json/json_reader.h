#pragma once

// Reading side of the JSON model: parsing a received text into a plain
// rapidjson::Document, and typed readers over its members.

#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

namespace kvapi {

// Parse-stack capacity of every document the transport parses into.
constexpr std::size_t kJsonStackCapacity = 1024;

// Inline bytes of a scratch document's memory pool: an envelope or a reply
// content of the usual size parses without a heap chunk.
constexpr std::size_t kJsonScratchBytes = 2048;

// A short-lived parse target: a plain rapidjson::Document (as ParseJson
// wants it) whose memory pool starts in an inline buffer and spills into
// ordinary heap chunks only for larger texts. Parses cost a 64 KiB chunk
// less each. Neither copyable nor movable: the pool points into the object.
class JsonScratchDocument {
 public:
  JsonScratchDocument();
  JsonScratchDocument(const JsonScratchDocument&) = delete;
  JsonScratchDocument& operator=(const JsonScratchDocument&) = delete;

  rapidjson::Document& document() { return document_; }
  const rapidjson::Document& document() const { return document_; }

 private:
  alignas(8) char pool_buffer_[kJsonScratchBytes];
  rapidjson::CrtAllocator stack_allocator_;
  rapidjson::MemoryPoolAllocator<> pool_;
  rapidjson::Document document_;
};

// Parses `text` up to its first zero byte as strict JSON (one root followed
// only by white space, no comments, no trailing commas) into `document`
// (a plain rapidjson::Document: a JsonScratchDocument's for short-lived
// parses, or one constructed as rapidjson::Document(nullptr,
// kJsonStackCapacity)).
// Parsing is iterative, so hostile nesting depth costs heap, not stack.
// On error the root is null. Returns true when the root is an object.
bool ParseJson(const std::string& text, rapidjson::Document* document);

// Each reader succeeds only when `value` is an object whose first member
// named `key` has the wanted type (and range); otherwise it returns false
// and leaves `*out` untouched. A number with a fraction or exponent is not
// an integer.
bool GetJsonInt64(const rapidjson::Value& value, const char* key, std::int64_t* out);
bool GetJsonInt(const rapidjson::Value& value, const char* key, std::int32_t* out);
// `*out` points into the document and is valid while the document lives.
bool GetJsonArray(const rapidjson::Value& value, const char* key, const rapidjson::Value** out);
// Copies the string up to its first zero byte.
bool GetJsonString(const rapidjson::Value& value, const char* key, std::string* out);

}  // namespace kvapi
