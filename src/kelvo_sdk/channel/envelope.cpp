#include "kelvo_sdk/channel/envelope.h"

#include <cstddef>
#include <utility>

#include <rapidjson/document.h>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/json/json_reader.h"
#include "kelvo_sdk/json/json_text_writer.h"
#include "kelvo_sdk/cipher/payload_cipher.h"

namespace kvapi {

namespace {

// Decrypts `encoded` with one key and parses the result into `*document`;
// true only when it is a JSON object, whose text is then moved into
// `*plaintext` (untouched otherwise).
bool DecryptAndParse(const std::string& key, const std::string& encoded, std::string* plaintext,
                     rapidjson::Document* document) {
  std::string decrypted;
  PayloadCipher cipher(key);
  if (!cipher.Decrypt(encoded, &decrypted)) return false;
  // A wrong key does not make the cipher fail, only the parse.
  if (!ParseJson(decrypted, document)) return false;
  if (plaintext != nullptr) *plaintext = std::move(decrypted);
  return true;
}

// SessionKeys::Decrypt, keeping the parse: `*document` holds the plaintext's
// object whenever this returns true for a non-empty `encoded`.
bool DecryptWithKeys(const SessionKeys& keys, const std::string& encoded, std::string* plaintext,
                     rapidjson::Document* document) {
  if (encoded.empty()) return true;
  if (DecryptAndParse(keys.current(), encoded, plaintext, document)) return true;
  if (keys.previous().empty()) return false;
  return DecryptAndParse(keys.previous(), encoded, plaintext, document);
}

// Room for a typical request envelope from the start.
constexpr std::size_t kEnvelopeInitialCapacity = 1024;

// Rules 1 to 4 of the settled order (see the header). `*content` already
// holds the parsed content when `parsed`; otherwise it is parsed here.
void Settle(bool undecryptable, bool parsed, rapidjson::Document* content, DecodedEnvelope* out) {
  if (out->command == kCommandOpenExistedChatWithMsg && out->content.empty() && !undecryptable) {
    out->status.error_code = kStatusOk;
    return;
  }
  if (out->status.error_code != kStatusOk) {
    out->content.clear();
    return;
  }
  if (undecryptable || (!parsed && !ParseJson(out->content, content))) {
    out->status.error_code = kStatusBadContent;
    out->content.clear();
    return;
  }
  GetJsonInt64(*content, kKeyErrorCode, &out->status.error_code);
  GetJsonString(*content, kKeyErrorMessage, &out->status.error_message);
  if (out->status.error_code != kStatusOk) out->content.clear();
}

}  // namespace

bool IsPlainCommand(const std::string& command) {
  return command == kCommandGetKeyCode || command == kCommandJsApiTransfer;
}

void SessionKeys::Rotate(const std::string& next) {
  previous_ = current_;
  current_ = next;
}

bool SessionKeys::DecryptWithKey(const std::string& key, const std::string& encoded, std::string* plaintext) {
  JsonScratchDocument scratch;
  return DecryptAndParse(key, encoded, plaintext, &scratch.document());
}

bool SessionKeys::Decrypt(const std::string& encoded, std::string* plaintext) const {
  JsonScratchDocument scratch;
  return DecryptWithKeys(*this, encoded, plaintext, &scratch.document());
}

std::string SessionKeys::ExtractNewKey(const std::string& encoded) const {
  if (encoded.empty()) return std::string();
  JsonScratchDocument scratch;
  std::string plaintext;
  if (!DecryptWithKeys(*this, encoded, &plaintext, &scratch.document())) return std::string();
  std::string key;
  GetJsonString(scratch.document(), kKeyNewSk, &key);
  return key;
}

// Written member by member rather than built as a document first: the text
// is the compact form the JSON model would give, at a fraction of the work
// (the encrypted content alone is most of the envelope).
std::string BuildEnvelope(std::int64_t request_id, const std::string& app_id, const std::string& command,
                          const std::string& content, const std::string& key, bool renewal_switch) {
  JsonTextWriter writer(kEnvelopeInitialCapacity);
  writer.StartObject();
  writer.Key(kKeyReqId);
  writer.Int64(request_id);
  writer.Key(kKeyAppId);
  writer.String(app_id);
  writer.Key(kKeyCommand);
  writer.String(command);
  if (IsPlainCommand(command)) {
    writer.Key(kKeyContent);
    writer.String(content);
  } else {
    if (renewal_switch) {
      writer.Key(kKeyAutoRenewSk);
      writer.Bool(true);
    }
    // Without a key the request still goes out, with an empty content.
    std::string encrypted;
    PayloadCipher cipher(key);
    if (!cipher.Encrypt(content, &encrypted)) encrypted.clear();
    // Base64 has nothing to escape.
    writer.Key(kKeyContent);
    writer.UnescapedString(encrypted);
  }
  writer.EndObject();
  return writer.Take();
}

bool DecodeEnvelope(const std::string& text, const SessionKeys& keys, DecodedEnvelope* out) {
  if (out == nullptr) return false;
  JsonScratchDocument envelope_scratch;
  rapidjson::Document& envelope = envelope_scratch.document();
  if (!ParseJson(text, &envelope)) return false;

  DecodedEnvelope decoded;
  GetJsonInt64(envelope, kKeyRespId, &decoded.respid);
  if (decoded.respid == 0) return false;
  GetJsonInt64(envelope, kKeyErrorCode, &decoded.status.error_code);
  GetJsonString(envelope, kKeyErrorMessage, &decoded.status.error_message);
  GetJsonString(envelope, kKeyCommand, &decoded.command);
  GetJsonString(envelope, kKeyContent, &decoded.content);
  GetJsonString(envelope, kKeyNewSkContent, &decoded.new_sk_content);

  // Content that decrypts with neither key is never taken as plaintext. The
  // decryption's parse of the content is kept for settling.
  JsonScratchDocument content_scratch;
  bool undecryptable = false;
  bool parsed = false;
  if (!IsPlainCommand(decoded.command)) {
    std::string plaintext;
    if (DecryptWithKeys(keys, decoded.content, &plaintext, &content_scratch.document())) {
      if (!decoded.content.empty()) {
        decoded.content = std::move(plaintext);
        parsed = true;
      }
    } else {
      undecryptable = true;
      decoded.content.clear();
    }
  }
  Settle(undecryptable, parsed, &content_scratch.document(), &decoded);
  *out = std::move(decoded);
  return true;
}

}  // namespace kvapi
