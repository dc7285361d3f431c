/*
 * Reads request envelopes and writes answer envelopes as JSON, and wraps the payload cipher for
 * content. WriteAnswer emits respid, command, error_code, error_message and content in fixed
 * order. Decrypted content counts as success only when it parses as JSON. DecryptRequest relies on
 * this to tell a wrong key from the right one.
 */
#include "messenger_sim/wire.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kelvo_sdk/json/json_reader.h"
#include "kelvo_sdk/cipher/payload_cipher.h"

namespace messenger_sim {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteString(Writer& writer, const std::string& text) {
  // The explicit length keeps embedded null bytes in the output.
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

bool ReadRequest(const std::string& text, IncomingRequest* request) {
  rapidjson::Document document(nullptr, kvapi::kJsonStackCapacity);
  if (!kvapi::ParseJson(text, &document)) return false;
  // Each getter's result is ignored, so only text that fails to parse rejects the envelope.
  IncomingRequest read;
  kvapi::GetJsonInt64(document, "reqid", &read.reqid);
  kvapi::GetJsonString(document, "app_id", &read.app_id);
  kvapi::GetJsonString(document, "command", &read.command);
  kvapi::GetJsonString(document, "content", &read.content);
  *request = std::move(read);
  return true;
}

std::string WriteAnswer(std::int64_t respid, const std::string& command, std::int64_t error_code,
                        const std::string& error_message, const std::string& content) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.StartObject();
  writer.Key("respid");
  writer.Int64(respid);
  writer.Key("command");
  WriteString(writer, command);
  writer.Key("error_code");
  writer.Int64(error_code);
  writer.Key("error_message");
  WriteString(writer, error_message);
  writer.Key("content");
  WriteString(writer, content);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool IsPlainCommand(const std::string& command) {
  // These two commands carry their content unencrypted; every other command is encrypted with the
  // session key.
  return command == "GET_KEYCODE" || command == "PG_JSAPI_TRANSFRER";
}

std::string EncryptContent(const std::string& key, const std::string& plaintext) {
  std::string encoded;
  kvapi::PayloadCipher cipher(key);
  // A failed encryption gives an empty string, so the answer then carries empty content.
  if (!cipher.Encrypt(plaintext, &encoded)) return std::string();
  return encoded;
}

bool DecryptContent(const std::string& key, const std::string& encoded, std::string* plaintext) {
  // An empty key or empty content never decrypts, so an empty session key never matches.
  if (key.empty() || encoded.empty()) return false;
  std::string decrypted;
  kvapi::PayloadCipher cipher(key);
  if (!cipher.Decrypt(encoded, &decrypted)) return false;
  rapidjson::Document document(nullptr, kvapi::kJsonStackCapacity);
  // The JSON check rejects a key whose output passes the cipher but is not a JSON document.
  if (!kvapi::ParseJson(decrypted, &document)) return false;
  *plaintext = std::move(decrypted);
  return true;
}

std::string DecryptText(const std::string& key, const std::string& encoded) {
  std::string plaintext;
  // Unlike DecryptContent there is no JSON check; failure gives an empty string.
  if (!kvapi::PayloadCipher(key).Decrypt(encoded, &plaintext)) return std::string();
  return plaintext;
}

// Builds the content-level error object that content-error answers carry instead of a result.
std::string ErrorObject(std::int64_t code, const std::string& message) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.StartObject();
  writer.Key("error_code");
  writer.Int64(code);
  writer.Key("error_message");
  WriteString(writer, message);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace messenger_sim
