/*
 * Builds request and answer envelopes and decodes answers with RapidJSON and OpenSSL, as a plain
 * reference for our codec. Content is zero-filled to a multiple of 64 bytes, encrypted with
 * AES-256-CBC without padding using the stretched key and the recovered payload IV, then
 * Base64-encoded. Decoding reverses these steps and drops the trailing zero bytes. DecodeAnswer
 * reads the envelope fields first and decrypts and parses the content only when the envelope's
 * error_code is 0. It fills the selection record only when the content also reports 0.
 */
#include "reference_codec.h"

#include <openssl/evp.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <vector>

#include "../common/typical_message.h"

namespace kelvo_bench::reference {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
// Status set by DecodeAnswer when content is missing, undecryptable or not a JSON object.
constexpr std::int64_t kBadContent = 630001;

// The IV is recovered from the payload cipher on first call and kept for the rest of the process.
const unsigned char* Iv() {
  static const struct Holder {
    std::uint8_t iv[16];
    Holder() { RecoverPayloadIv(iv); }
  } holder;
  return holder.iv;
}

// AES-256-CBC over the zero-filled text, in place; `size` is a multiple of 64.
bool Crypt(const std::string& key, bool encrypt, unsigned char* data, int size) {
  // The key is stretched and a context is created anew for each message. The context is freed on
  // every path.
  const std::string aes_key = StretchKey(key);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int written = 0, tail = 0;
  bool ok = ctx != nullptr &&
            EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(aes_key.data()),
                              Iv(), encrypt ? 1 : 0) == 1;
  ok = ok && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
  ok = ok && EVP_CipherUpdate(ctx, data, &written, data, size) == 1;
  // With padding off, Final writes nothing and fails if size is not a whole number of blocks. The
  // tail is still counted in the size check.
  ok = ok && EVP_CipherFinal_ex(ctx, data + written, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok && written + tail == size;
}

// Rounds up to a multiple of 64: 100 gives 128, 64 stays 64, and 0 gives 0.
int FilledSize(std::size_t size) { return static_cast<int>((size + 63) / 64 * 64); }

bool DecryptContent(const std::string& key, const std::string& encoded, std::string* plaintext) {
  // Unwrapped Base64 always has a length that is a multiple of four.
  if (encoded.size() % 4 != 0) return false;
  // Three bytes per four characters, plus 64 spare, so the zero fill up to the next multiple of 64
  // stays inside the buffer.
  std::vector<unsigned char> bytes(encoded.size() / 4 * 3 + 64);
  int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(encoded.data()),
                               static_cast<int>(encoded.size()));
  if (length < 0) return false;
  // EVP_DecodeBlock counts the bytes that "=" stands for.
  for (std::size_t i = encoded.size(); i > 0 && encoded[i - 1] == '='; --i) --length;
  const int filled = FilledSize(static_cast<std::size_t>(length));
  // For content made by EncryptContent the length is already a multiple of 64, so nothing is
  // filled.
  std::memset(bytes.data() + length, 0, static_cast<std::size_t>(filled - length));
  if (!Crypt(key, false, bytes.data(), filled)) return false;
  int end = filled;
  while (end > 0 && bytes[static_cast<std::size_t>(end - 1)] == 0) --end;
  // An all-zero result keeps all the filled bytes instead of becoming empty.
  plaintext->assign(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(end == 0 ? filled : end));
  return true;
}

// A missing key or a wrong type returns false and leaves `out` untouched, so callers keep their
// defaults.
bool ReadInt64(const rapidjson::Value& object, const char* key, std::int64_t* out) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsInt64()) return false;
  *out = it->value.GetInt64();
  return true;
}

bool ReadString(const rapidjson::Value& object, const char* key, std::string* out) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsString()) return false;
  out->assign(it->value.GetString());
  return true;
}

void WriteStrings(Writer& writer, const std::vector<std::string>& items) {
  writer.StartArray();
  for (const auto& item : items) writer.String(item.c_str());
  writer.EndArray();
}

}  // namespace

std::string EncryptContent(const std::string& key, const std::string& plaintext) {
  // Empty plaintext gives empty content without encrypting, and a failed Crypt also returns empty.
  if (plaintext.empty()) return std::string();
  const int filled = FilledSize(plaintext.size());
  std::vector<unsigned char> bytes(static_cast<std::size_t>(filled), 0);
  std::memcpy(bytes.data(), plaintext.data(), plaintext.size());
  if (!Crypt(key, true, bytes.data(), filled)) return std::string();
  // Four characters per three bytes, rounded up, plus one for the NUL that EVP_EncodeBlock writes.
  // 64 bytes need 89.
  std::vector<unsigned char> text(static_cast<std::size_t>(filled + 2) / 3 * 4 + 1);
  const int length = EVP_EncodeBlock(text.data(), bytes.data(), filled);
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
}

std::string BuildRequestEnvelope(std::int64_t reqid, const std::string& app_id, const kvapi::Config& config,
                                 const kvapi::KVKSelectPrivilegedContactReq& request, std::int64_t request_time,
                                 const std::string& key) {
  rapidjson::StringBuffer content;
  Writer writer(content);
  // VerifyCodec requires these bytes to equal ours, so this key order and these number forms must
  // stay as our content builder writes them.
  writer.StartObject();
  writer.Key("appid");
  writer.String(config.appid.c_str());
  writer.Key("open_userid");
  writer.String(config.open_userid.c_str());
  writer.Key("noncestr");
  writer.String(config.noncestr.c_str());
  writer.Key("signature");
  writer.String(config.signature.c_str());
  writer.Key("state");
  writer.String(config.state.c_str());
  writer.Key("timestamp");
  writer.Int(config.timestamp);
  writer.Key("request_time");
  writer.Int64(request_time);
  writer.Key("hwnd");
  writer.Int64(request.hwnd);
  writer.Key("selected_tickets");
  WriteStrings(writer, request.selected_tickets);
  writer.Key("selected_open_user_ids");
  WriteStrings(writer, request.selected_open_user_ids);
  writer.EndObject();

  const std::string encrypted = EncryptContent(key, content.GetString());
  rapidjson::StringBuffer envelope;
  Writer out(envelope);
  out.StartObject();
  out.Key("reqid");
  out.Int64(reqid);
  out.Key("app_id");
  out.String(app_id.c_str());
  out.Key("command");
  // The command is always kCommand, not taken from the caller.
  out.String(kCommand);
  out.Key("content");
  out.String(encrypted.c_str(), static_cast<rapidjson::SizeType>(encrypted.size()));
  out.EndObject();
  return std::string(envelope.GetString(), envelope.GetSize());
}

std::string BuildAnswerEnvelope(std::int64_t respid, const std::string& command, const std::string& plaintext,
                                const std::string& key) {
  const std::string encrypted = EncryptContent(key, plaintext);
  rapidjson::StringBuffer envelope;
  Writer out(envelope);
  out.StartObject();
  out.Key("respid");
  out.Int64(respid);
  out.Key("command");
  out.String(command.c_str());
  out.Key("error_code");
  // Every answer built here reports success with an empty message.
  out.Int64(0);
  out.Key("error_message");
  out.String("");
  out.Key("content");
  out.String(encrypted.c_str(), static_cast<rapidjson::SizeType>(encrypted.size()));
  out.EndObject();
  return std::string(envelope.GetString(), envelope.GetSize());
}

bool DecodeAnswer(const std::string& text, const std::string& key, DecodedAnswer* out) {
  rapidjson::Document envelope;
  envelope.Parse(text.c_str());
  if (envelope.HasParseError() || !envelope.IsObject()) return false;
  DecodedAnswer answer;
  // The answer is built in a local, so each early false return leaves *out unchanged. respid is
  // the only required field, and it must be non-zero.
  if (!ReadInt64(envelope, "respid", &answer.respid) || answer.respid == 0) return false;
  // A missing error_code, message, command or content leaves the default.
  ReadInt64(envelope, "error_code", &answer.status.error_code);
  ReadString(envelope, "error_message", &answer.status.error_message);
  ReadString(envelope, "command", &answer.command);
  std::string content;
  ReadString(envelope, "content", &content);

  std::string plaintext;
  rapidjson::Document document;
  // The content's own error_code and message, when present, replace the envelope's.
  if (answer.status.error_code == 0) {
    if (content.empty() || !DecryptContent(key, content, &plaintext) ||
        document.Parse(plaintext.c_str()).HasParseError() || !document.IsObject()) {
      // Any content failure becomes kBadContent, and DecodeAnswer still returns true with that
      // status.
      answer.status.error_code = kBadContent;
    } else {
      ReadInt64(document, "error_code", &answer.status.error_code);
      ReadString(document, "error_message", &answer.status.error_message);
    }
  }
  answer.resp.error_code = static_cast<std::int32_t>(answer.status.error_code);
  answer.resp.error_message = answer.status.error_message;
  // The record is read only when the content parsed as an object and both levels report 0.
  if (answer.status.error_code == 0) {
    const auto list = document.FindMember("open_user_id_list");
    if (list != document.MemberEnd() && list->value.IsArray()) {
      for (const auto& id : list->value.GetArray()) {
        // Entries that are not strings are skipped, not treated as an error.
        if (id.IsString()) answer.resp.open_user_id_list.emplace_back(id.GetString());
      }
    }
    ReadString(document, "selected_ticket", &answer.resp.selected_ticket);
    const auto expires = document.FindMember("expires_in");
    // expires_in and selected_user_count are taken only when they are ints. Otherwise they keep
    // their defaults.
    if (expires != document.MemberEnd() && expires->value.IsInt()) answer.resp.expires_in = expires->value.GetInt();
    const auto count = document.FindMember("selected_user_count");
    if (count != document.MemberEnd() && count->value.IsInt()) {
      answer.resp.selected_user_count = count->value.GetInt();
    }
  }
  *out = std::move(answer);
  return true;
}

}  // namespace kelvo_bench::reference
