#pragma once

// The message every codec and round-trip figure is measured on: a
// privileged-contact selection as a meeting host typically makes it (three
// people already picked, one ticket), and the messenger's answer naming
// three people. Shared by the native benchmarks and the Wine benchmark so
// both measure the same bytes.

#include <cstdint>
#include <string>

#include "kelvo_sdk/kvapi/types.h"

namespace kelvo_bench {

// A 32-character session key, the length the host's service hands out.
extern const char kSessionKey[];
extern const char kAppId[];
extern const char kCommand[];  // "SELECT_PRIVILEDGED_CONTACTS"
// "request_time" of the request (seconds), fixed so the bytes never change.
constexpr std::int64_t kRequestTime = 1718000000;

kvapi::Config TypicalConfig();
kvapi::KVKSelectPrivilegedContactReq TypicalRequest();

// The plaintext content of the messenger's answer, as the simulator writes it.
std::string TypicalAnswerContent();

// The envelopes of one round trip, byte for byte as the channel writes the
// request and the simulator its answer.
std::string TypicalRequestEnvelope(std::int64_t reqid);
std::string TypicalAnswerEnvelope(std::int64_t respid);

// The fixed IV of the payload cipher, recovered once from a known plaintext
// block (the cipher under test exposes no IV); `iv` receives 16 bytes.
void RecoverPayloadIv(std::uint8_t iv[16]);

// The session key stretched to the 32-byte AES key, as both ends derive it.
std::string StretchKey(const std::string& key);

}  // namespace kelvo_bench
