/*
 * Builds outgoing request envelopes and decodes incoming responses, encrypting or decrypting the
 * content with session keys. SessionKeys holds a current and a previous key, so a response can
 * decrypt with either one after Rotate. BuildEnvelope encrypts the content of every command except
 * the two plain ones. DecodeEnvelope parses the response, decrypts its content, then passes it to
 * Settle, which fixes the final status and decides whether content survives.
 */
#include "kelvo_sdk/kvapi/envelope.h"

#include <utility>

#include <rapidjson/document.h>

#include "kelvo_sdk/kvapi/commands.h"
#include "kelvo_sdk/kvapi/json_reader.h"
#include "kelvo_sdk/kvapi/json_value.h"
#include "kelvo_sdk/kvapi/payload_cipher.h"

namespace kvapi {

// These two commands carry their content unencrypted in both directions; every other command's
// content goes through PayloadCipher.
bool IsPlainCommand(const std::string& command) {
  return command == kCommandGetKeyCode || command == kCommandJsApiTransfer;
}

// The outgoing key is kept for decryption, so a response encrypted just before the rotation still
// decodes.
void SessionKeys::Rotate(const std::string& next) {
  previous_ = current_;
  current_ = next;
}

// Success needs both a decryption and a JSON parse of its result; plaintext is written only then.
bool SessionKeys::DecryptWithKey(const std::string& key, const std::string& encoded, std::string* plaintext) {
  std::string decrypted;
  PayloadCipher cipher(key);
  if (!cipher.Decrypt(encoded, &decrypted)) return false;
  // A wrong key does not make the cipher fail, only the parse.
  rapidjson::Document document(nullptr, kJsonStackCapacity);
  if (!ParseJson(decrypted, &document)) return false;
  if (plaintext != nullptr) *plaintext = std::move(decrypted);
  return true;
}

bool SessionKeys::Decrypt(const std::string& encoded, std::string* plaintext) const {
  // Empty input counts as success and leaves plaintext as it was; an empty previous key means
  // there is no second try.
  if (encoded.empty()) return true;
  if (DecryptWithKey(current_, encoded, plaintext)) return true;
  if (previous_.empty()) return false;
  return DecryptWithKey(previous_, encoded, plaintext);
}

// Yields kKeyNewSk from the decrypted JSON, or an empty string when decryption, the parse or the
// content fails.
std::string SessionKeys::ExtractNewKey(const std::string& encoded) const {
  if (encoded.empty()) return std::string();
  std::string plaintext;
  if (!Decrypt(encoded, &plaintext) || plaintext.empty()) return std::string();
  rapidjson::Document document(nullptr, kJsonStackCapacity);
  if (!ParseJson(plaintext, &document)) return std::string();
  std::string key;
  GetJsonString(document, kKeyNewSk, &key);
  return key;
}

std::string BuildEnvelope(std::int64_t request_id, const std::string& app_id, const std::string& command,
                          const std::string& content, const std::string& key, bool renewal_switch) {
  JsonDocument document;
  auto envelope = document.CreateObject();
  envelope->SetInt64(kKeyReqId, request_id);
  envelope->SetString(kKeyAppId, app_id);
  envelope->SetString(kKeyCommand, command);
  if (IsPlainCommand(command)) {
    envelope->SetString(kKeyContent, content);
  } else {
    // The renewal flag is only ever set on encrypted commands.
    if (renewal_switch) envelope->SetBool(kKeyAutoRenewSk, true);
    // Without a key the request still goes out, with an empty content.
    std::string encrypted;
    PayloadCipher cipher(key);
    if (!cipher.Encrypt(content, &encrypted)) encrypted.clear();
    envelope->SetString(kKeyContent, encrypted);
  }
  return ToString(envelope);
}

namespace {

// Rules 1 to 4 of the settled order (see the header).
void Settle(bool undecryptable, DecodedEnvelope* out) {
  // Empty content for this command alone means success and overrides the envelope's own code,
  // unless decryption failed.
  if (out->command == kCommandOpenExistedChatWithMsg && out->content.empty() && !undecryptable) {
    out->status.error_code = kStatusOk;
    return;
  }
  if (out->status.error_code != kStatusOk) {
    out->content.clear();
    return;
  }
  rapidjson::Document content(nullptr, kJsonStackCapacity);
  if (undecryptable || !ParseJson(out->content, &content)) {
    out->status.error_code = kStatusBadContent;
    out->content.clear();
    return;
  }
  // The inner code replaces the envelope's zero; an inner code of 7, for example, gives status 7
  // and clears the content.
  GetJsonInt64(content, kKeyErrorCode, &out->status.error_code);
  GetJsonString(content, kKeyErrorMessage, &out->status.error_message);
  if (out->status.error_code != kStatusOk) out->content.clear();
}

}  // namespace

bool DecodeEnvelope(const std::string& text, const SessionKeys& keys, DecodedEnvelope* out) {
  if (out == nullptr) return false;
  rapidjson::Document envelope(nullptr, kJsonStackCapacity);
  if (!ParseJson(text, &envelope)) return false;

  DecodedEnvelope decoded;
  GetJsonInt64(envelope, kKeyRespId, &decoded.respid);
  // A missing or zero response id rejects the envelope and leaves out untouched.
  if (decoded.respid == 0) return false;
  GetJsonInt64(envelope, kKeyErrorCode, &decoded.status.error_code);
  GetJsonString(envelope, kKeyErrorMessage, &decoded.status.error_message);
  GetJsonString(envelope, kKeyCommand, &decoded.command);
  GetJsonString(envelope, kKeyContent, &decoded.content);
  GetJsonString(envelope, kKeyNewSkContent, &decoded.new_sk_content);

  // Content that decrypts with neither key is never taken as plaintext.
  bool undecryptable = false;
  if (!IsPlainCommand(decoded.command)) {
    std::string plaintext;
    if (keys.Decrypt(decoded.content, &plaintext)) {
      if (!decoded.content.empty()) decoded.content = std::move(plaintext);
    } else {
      undecryptable = true;
      decoded.content.clear();
    }
  }
  Settle(undecryptable, &decoded);
  *out = std::move(decoded);
  return true;
}

}  // namespace kvapi
