/*
 * Builds the one fixed message pair that the benchmarks measure. The request comes from the
 * client's content builder and the channel's envelope builder, and the answer from the simulator's
 * writer, with the content encrypted under kSessionKey. Fixed identities and kRequestTime keep the
 * bytes the same on every run. RecoverPayloadIv and StretchKey give OpenSSL-based references the
 * same AES key and IV that the payload cipher uses internally.
 */
#include "typical_message.h"

#include <cstring>

#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/cipher/base64.h"
#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/cipher/payload_cipher.h"
#include "kelvo_sdk/client/request_content.h"
#include "messenger_sim/contact_directory.h"
#include "messenger_sim/wire.h"

namespace kelvo_bench {

const char kSessionKey[] = "5f1c0a9e7b3d4c2a8e6f1b0d9c7a5e3f";
const char kAppId[] = "qv-meeting-desktop-20461";
const char kCommand[] = "SELECT_PRIVILEDGED_CONTACTS";
// Only the sizes are compared, terminator included. The check proves the two names have equal
// length, not equal text.
static_assert(sizeof(kCommand) == sizeof(kvapi::kCommandSelectPrivilegedContacts), "same command");

kvapi::Config TypicalConfig() {
  // appid, open_userid, signature, state, noncestr, timestamp
  return kvapi::Config{kAppId, "ou-7f3a9c21d4e8b650", "9b2e6d41c07f83a5e1d94b6c2f0a7e8d35c1b9f4", "st-20240610-0001",
                       "Xk29fQpL7mWz3RtA", 1718000000};
}

kvapi::KVKSelectPrivilegedContactReq TypicalRequest() {
  kvapi::KVKSelectPrivilegedContactReq request;
  request.login_open_userid = "ou-7f3a9c21d4e8b650";
  request.selected_open_user_ids = {"ou-alice", "ou-bob", "ou-carol"};
  request.selected_tickets = {"tk-5d8e2a9f0c3b7146"};
  request.hwnd = 0x000A0B2C;
  return request;
}

std::string TypicalAnswerContent() { return messenger_sim::ContactDirectory().SelectPrivilegedContactsReply(); }

std::string TypicalRequestEnvelope(std::int64_t reqid) {
  const std::string content =
      kvapi::BuildSelectPrivilegedContactContent(TypicalConfig(), TypicalRequest(), kRequestTime);
  return kvapi::BuildEnvelope(reqid, kAppId, kCommand, content, kSessionKey, false);
}

std::string TypicalAnswerEnvelope(std::int64_t respid) {
  return messenger_sim::WriteAnswer(respid, kCommand, 0, std::string(),
                                    messenger_sim::EncryptContent(kSessionKey, TypicalAnswerContent()));
}

void RecoverPayloadIv(std::uint8_t iv[16]) {
  // CBC: C1 = E(P1 ^ IV), so IV = D(C1) ^ P1. P1 is "A" and fifteen zeros.
  std::string encoded;
  // Encrypting "A" through the payload cipher yields its first ciphertext block under the unknown
  // IV.
  kvapi::PayloadCipher(kSessionKey).Encrypt("A", &encoded);
  const std::string cipher_bytes = kvapi::Base64Decode(encoded);
  std::uint8_t block[16];
  // Only the first block is used, so at least 16 decoded bytes are needed.
  std::memcpy(block, cipher_bytes.data(), 16);
  const std::string key = StretchKey(kSessionKey);
  kvapi::aes::Aes256 aes(reinterpret_cast<const std::uint8_t*>(key.data()));
  aes.DecryptBlock(block);
  // Only byte 0 is XORed because the other fifteen plaintext bytes are zero, and XOR with zero
  // changes nothing.
  block[0] ^= 'A';
  std::memcpy(iv, block, 16);
}

// Repeats the key until it reaches at least 32 bytes, then truncates. A 10-byte key gives 40
// bytes, cut to 32. The 32-byte kSessionKey comes back unchanged. An empty key returns empty,
// which also keeps the loop from running forever.
std::string StretchKey(const std::string& key) {
  std::string stretched;
  if (key.empty()) return stretched;
  while (stretched.size() < 32) stretched += key;
  stretched.resize(32);
  return stretched;
}

}  // namespace kelvo_bench
