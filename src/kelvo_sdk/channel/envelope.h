#pragma once

// The envelope: building an outgoing request text and decoding a received
// answer into an id, a command, a status and a plaintext content. Pure
// functions over text and keys, usable without any window system.

#include <cstdint>
#include <string>

#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

// Commands whose content travels in plain in both directions.
bool IsPlainCommand(const std::string& command);

// The pair of session keys: the current one encrypts, and an answer may
// still come under the one before it.
class SessionKeys {
 public:
  bool HasCurrent() const { return !current_.empty(); }
  // The previous key takes the current one's value, then `next` becomes current.
  void Rotate(const std::string& next);

  const std::string& current() const { return current_; }
  const std::string& previous() const { return previous_; }

  // Decrypts `encoded` with one key; true only when the plaintext is a JSON
  // object, which is then moved into `*plaintext` (untouched otherwise).
  static bool DecryptWithKey(const std::string& key, const std::string& encoded, std::string* plaintext);
  // Empty input is true with `*plaintext` untouched; otherwise the current
  // key, then the previous one when there is one.
  bool Decrypt(const std::string& encoded, std::string* plaintext) const;
  // The "new_sk" string inside an encrypted renewal object; empty when
  // absent, mistyped or undecryptable.
  std::string ExtractNewKey(const std::string& encoded) const;

 private:
  std::string current_;
  std::string previous_;
};

// Compact request envelope: "reqid", "app_id", "command", then
// "auto_renew_sk" (renewal on, encrypted command), then "content". An
// encrypted command's content is encrypted with `key`; with no key it is
// sent as an empty string.
std::string BuildEnvelope(std::int64_t request_id, const std::string& app_id, const std::string& command,
                          const std::string& content, const std::string& key, bool renewal_switch);

struct DecodedEnvelope {
  std::int64_t respid = 0;
  std::string command;
  Status status;
  // The plaintext JSON object; empty whenever the status is an error.
  std::string content;
  // As received; only read when the renewal switch is on.
  std::string new_sk_content;
};

// Decodes a received envelope. False means the message is dropped (not a
// JSON object, or no non-zero "respid"). The status is settled in this order:
//   1. "OPEN_EXISTED_CHAT_WITH_MSG" whose content is empty: success.
//   2. a non-zero "error_code" in the envelope stands, with its message;
//   3. content that did not decrypt with either key, or is not a JSON
//      object: 630001, the envelope's message;
//   4. "error_code" / "error_message" inside the content replace the
//      envelope's when present with the right type.
// The content is emptied whenever the settled code is not 0.
bool DecodeEnvelope(const std::string& text, const SessionKeys& keys, DecodedEnvelope* out);

}  // namespace kvapi
