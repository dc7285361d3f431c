#include "kelvo_sdk/json/json_text_writer.h"

#include <algorithm>
#include <cstring>

namespace kvapi {

JsonTextWriter::JsonTextWriter(std::size_t capacity)
    : output_(capacity), level_pool_(level_buffer_, sizeof level_buffer_), writer_(output_, &level_pool_, kLevelDepth) {}

void JsonTextWriter::Key(const char* key) {
  writer_.Key(key, static_cast<rapidjson::SizeType>(std::strlen(key)));
}

void JsonTextWriter::String(const std::string& text) {
  const char* data = text.c_str();
  writer_.String(data, static_cast<rapidjson::SizeType>(std::strlen(data)));
}

void JsonTextWriter::UnescapedString(const std::string& text) {
  // An empty raw value writes the separator before the value and counts it;
  // the quoted text then goes straight into the output in one piece.
  writer_.RawValue("", 0, rapidjson::kStringType);
  output_.Put('"');
  output_.Append(text.data(), text.size());
  output_.Put('"');
}

void JsonTextWriter::Output::Append(const char* data, std::size_t size) {
  Reserve(size);
  std::memcpy(&text_[size_], data, size);
  size_ += size;
}

void JsonTextWriter::Output::Grow(std::size_t count) {
  // At least doubled, so that a long text costs few copies.
  text_.resize(std::max(size_ + count, 2 * text_.size()));
}

}  // namespace kvapi
