#include "kelvo_sdk/json/json_text_writer.h"

#include <cstring>

namespace kvapi {

JsonTextWriter::JsonTextWriter(std::size_t capacity)
    : level_pool_(level_buffer_, sizeof level_buffer_), writer_(output_, &level_pool_, kLevelDepth) {
  output_.text.reserve(capacity);
}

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
  output_.text.push_back('"');
  output_.text.append(text);
  output_.text.push_back('"');
}

}  // namespace kvapi
