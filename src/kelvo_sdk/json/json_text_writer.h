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
#include <rapidjson/document.h>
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
  // A whole value of a document, as its own text; false when RapidJSON
  // refuses it.
  bool Value(const rapidjson::Value& value) { return value.Accept(writer_); }

  // The text; the writer is spent afterwards.
  std::string Take() { return output_.Take(); }

 private:
  // The output stream RapidJSON's writer wants, over a std::string. The
  // writer reserves room before each run of characters (PutReserve), then
  // puts them unchecked (PutUnsafe): both are found by argument-dependent
  // lookup, so a character costs a store, not a capacity check.
  class Output {
   public:
    using Ch = char;
    explicit Output(std::size_t capacity) : text_(capacity, '\0') {}
    void Put(char c) {
      Reserve(1);
      text_[size_++] = c;
    }
    void Flush() {}
    void Append(const char* data, std::size_t size);
    std::string Take() {
      text_.resize(size_);
      size_ = 0;
      return std::move(text_);
    }

    friend void PutReserve(Output& output, std::size_t count) { output.Reserve(count); }
    friend void PutUnsafe(Output& output, char c) { output.text_[output.size_++] = c; }

   private:
    void Reserve(std::size_t count) {
      if (text_.size() - size_ < count) Grow(count);
    }
    void Grow(std::size_t count);

    std::string text_;  // its size is the room; the text is its first size_ characters
    std::size_t size_ = 0;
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
