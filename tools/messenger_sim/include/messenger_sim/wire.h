#pragma once

// The peer side of the wire: what the messenger reads from a request and
// how it writes an answer, for the simulator and for every test, fuzzer and
// benchmark that plays the messenger. Written from the protocol alone,
// independent of the library's own envelope code; only the content cipher
// is the library's own.

#include <cstdint>
#include <string>

namespace messenger_sim {

struct IncomingRequest {
  std::int64_t reqid = 0;
  std::string app_id;
  std::string command;
  std::string content;
};

// False when the text is not a JSON object.
bool ReadRequest(const std::string& text, IncomingRequest* request);

// {"respid","command","error_code","error_message","content"}, compact.
std::string WriteAnswer(std::int64_t respid, const std::string& command, std::int64_t error_code,
                        const std::string& error_message, const std::string& content);

// Commands whose content is never encrypted.
bool IsPlainCommand(const std::string& command);

// The content cipher under `key`; Encrypt gives "" for an empty key.
std::string EncryptContent(const std::string& key, const std::string& plaintext);
// True when `encoded` decrypts under `key` to a JSON object.
bool DecryptContent(const std::string& key, const std::string& encoded, std::string* plaintext);
// What `encoded` decrypts to under `key`, JSON or not; "" when it does not.
std::string DecryptText(const std::string& key, const std::string& encoded);

// {"error_code":code,"error_message":message}
std::string ErrorObject(std::int64_t code, const std::string& message);

}  // namespace messenger_sim
