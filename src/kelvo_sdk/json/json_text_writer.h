#pragma once

// Compact JSON text written member by member straight into one string: the
// text the JSON model gives for the same members in the same order, without
// building a document first. For the messages of every round trip, where
// the document, its values and a second copy of the text were most of the
// work. Strings are written up to their first zero byte, as the model
// stores them.

#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/allocators.h>
#include <rapidjson/writer.h>

namespace kvapi {

class JsonTextWriter {
 public:
  // `capacity`: room reserved for the text up front.
  explicit JsonTextWriter(std::size_t capacity);
  JsonTextWriter(const JsonTextWriter&) = delete;
  JsonTextWriter& operator=(const JsonTextWriter&) = delete;

  void StartObject() { writer_.StartObject(); }
  void EndObject() { writer_.EndObject(); }
  void StartArray() { writer_.StartArray(); }
  void EndArray() { writer_.EndArray(); }
  void Key(const char* key);
  void String(const std::string& text);
  void Int(std::int32_t value) { writer_.Int(value); }
  void Int64(std::int64_t value) { writer_.Int64(value); }
  void Bool(bool value) { writer_.Bool(value); }
  // A string member's value that needs no escaping (base64, say), as given.
  void UnescapedString(const std::string& text);

  // The text; the writer is spent afterwards.
  std::string Take() { return std::move(output_.text); }

 private:
  // The output stream RapidJSON's writer wants, over a std::string.
  struct Output {
    using Ch = char;
    std::string text;
    void Put(char c) { text.push_back(c); }
    void Flush() {}
  };

  // The writer's level stack lives here: messages nest two or three levels.
  static constexpr std::size_t kLevelBytes = 256;
  static constexpr std::size_t kLevelDepth = 4;

  Output output_;
  alignas(8) char level_buffer_[kLevelBytes];
  rapidjson::MemoryPoolAllocator<> level_pool_;
  rapidjson::Writer<Output, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>> writer_;
};

}  // namespace kvapi
