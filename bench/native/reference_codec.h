#pragma once

// The reference message codec: the same envelope written plainly, as an
// application would with RapidJSON and OpenSSL and nothing of ours: a
// Writer for every text, EVP for the cipher (new context per message),
// EVP_EncodeBlock / EVP_DecodeBlock for base64, one parse per text.

#include <cstdint>
#include <string>

#include "kelvo_sdk/kvapi/types.h"

namespace kelvo_bench::reference {

// Content JSON of a privileged-contact selection, then the request envelope
// with that content encrypted under `key`.
std::string BuildRequestEnvelope(std::int64_t reqid, const std::string& app_id, const kvapi::Config& config,
                                 const kvapi::KVKSelectPrivilegedContactReq& request, std::int64_t request_time,
                                 const std::string& key);

// An answer envelope as the messenger writes it, content encrypted.
std::string BuildAnswerEnvelope(std::int64_t respid, const std::string& command, const std::string& plaintext,
                                const std::string& key);

struct DecodedAnswer {
  std::int64_t respid = 0;
  std::string command;
  kvapi::Status status;
  kvapi::KVKSelectPrivilegedContactResp resp;
};

// Envelope → settled status and the parsed selection. False when the text
// is no envelope (not an object, no "respid").
bool DecodeAnswer(const std::string& text, const std::string& key, DecodedAnswer* out);

// The content cipher alone, for building inputs.
std::string EncryptContent(const std::string& key, const std::string& plaintext);

}  // namespace kelvo_bench::reference
