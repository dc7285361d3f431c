/*
 * Pretty-prints JSON texts for the trace report and masks secret members on the way. PrettyJson
 * parses the text, lets MaskSecrets rewrite secret string values in place unless secrets are to be
 * shown, writes the tree with two-space indentation, and passes the result through Indented to
 * prefix each line. Text that does not parse is neither masked nor reformatted and goes straight
 * to Indented.
 */
#include "pretty_json.h"

#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace kvtrace {
namespace {

using Allocator = rapidjson::Document::AllocatorType;

// Non-string values are left as they are; only the byte count of a string survives, e.g. a
// 32-character key becomes "<redacted:32 bytes>".
void MaskString(rapidjson::Value& value, Allocator& allocator) {
  if (!value.IsString()) return;
  const std::string masked = MaskSecret(std::string(value.GetString(), value.GetStringLength()));
  value.SetString(masked.c_str(), static_cast<rapidjson::SizeType>(masked.size()), allocator);
}

// Walks arrays and objects recursively. Under a secret-named member it masks the string value, or
// each string of an array, and does not descend any further.
void MaskSecrets(rapidjson::Value& value, Allocator& allocator) {
  if (value.IsArray()) {
    for (auto& item : value.GetArray()) MaskSecrets(item, allocator);
    return;
  }
  if (!value.IsObject()) return;
  for (auto& member : value.GetObject()) {
    const std::string key(member.name.GetString(), member.name.GetStringLength());
    if (!IsSecretKey(key)) {
      MaskSecrets(member.value, allocator);
    } else if (member.value.IsArray()) {
      for (auto& item : member.value.GetArray()) MaskString(item, allocator);
    } else {
      MaskString(member.value, allocator);
    }
  }
}

std::string Indented(const std::string& text, const std::string& indent) {
  std::istringstream lines(text);
  std::string line;
  std::string out;
  while (std::getline(lines, line)) out += indent + line + "\n";
  // Empty input still yields one indented line, so the result always ends in a newline.
  if (out.empty()) out = indent + "\n";
  return out;
}

}  // namespace

std::string MaskSecret(const std::string& secret) { return "<redacted:" + std::to_string(secret.size()) + " bytes>"; }

bool IsSecretKey(const std::string& key) {
  static const char* const kSecretKeys[] = {
      "code",        // the key code of a "GET_KEYCODE" answer
      "session_key", "new_sk", "new_sk_content", "sdk_code", "ticket", "selected_ticket", "selected_tickets",
  };
  // Matching is exact and case-sensitive, so "Ticket" or "ticket_id" is not masked.
  for (const char* secret : kSecretKeys) {
    if (key == secret) return true;
  }
  return false;
}

std::string PrettyJson(const std::string& text, const std::string& indent, bool show_secrets) {
  rapidjson::Document document;
  // The iterative parser keeps deeply nested input off the call stack.
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (document.HasParseError()) return Indented(text, indent);
  if (!show_secrets) MaskSecrets(document, document.GetAllocator());
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 2);
  document.Accept(writer);
  return Indented(std::string(buffer.GetString(), buffer.GetSize()), indent);
}

}  // namespace kvtrace
