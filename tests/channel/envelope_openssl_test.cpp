// The envelopes against an independent encoding: every request the library
// builds is read with RapidJSON and its content decrypted with OpenSSL, and
// answers whose content OpenSSL encrypted are decoded by the library.

#include "kelvo_sdk/channel/envelope.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <random>
#include <string>

#include "support/openssl_oracle.h"

namespace {

using kvapi_test::OpenSslDecrypt;
using kvapi_test::OpenSslEncrypt;

const std::string kKey = "5f1c0a9e7b3d4c2a8e6f1b0d9c7a5e3f";

// A JSON object whose one string member holds `size` printable bytes.
std::string ObjectOfSize(std::mt19937& random, std::size_t size) {
  std::string text(size, ' ');
  for (auto& c : text) c = static_cast<char>('a' + random() % 26);
  return R"({"text":")" + text + R"("})";
}

// An absent member, or one that is not a string, gives an empty string. A missing content then
// fails the decrypt below rather than crashing.
std::string Member(const rapidjson::Document& document, const char* name) {
  const auto it = document.FindMember(name);
  return it != document.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

TEST(EnvelopeOracle, OpenSslDecryptsTheContentOfEveryRequestTheLibraryBuilds) {
  std::mt19937 random(20240612);
  // Sizes start at 0 and step by 1 to 13 up to 199. Each size is built with renewal off and on,
  // and reqid 7 + size gives each envelope a distinct id to check.
  for (std::size_t size = 0; size < 200; size += 1 + random() % 13) {
    const std::string content = ObjectOfSize(random, size);
    for (bool renewal : {false, true}) {
      SCOPED_TRACE("content of " + std::to_string(content.size()) + " bytes, renewal " + std::to_string(renewal));
      const std::string envelope =
          kvapi::BuildEnvelope(7 + static_cast<std::int64_t>(size), "app-oracle", "SELECT_CONTACTS", content, kKey,
                               renewal);
      rapidjson::Document document;
      document.Parse(envelope.c_str());
      ASSERT_TRUE(document.IsObject()) << envelope;
      ASSERT_TRUE(document["reqid"].IsInt64());
      EXPECT_EQ(document["reqid"].GetInt64(), 7 + static_cast<std::int64_t>(size));
      EXPECT_EQ(Member(document, "app_id"), "app-oracle");
      EXPECT_EQ(Member(document, "command"), "SELECT_CONTACTS");
      std::string plaintext;
      ASSERT_TRUE(OpenSslDecrypt(kKey, Member(document, "content"), &plaintext)) << envelope;
      EXPECT_EQ(plaintext, content);
    }
  }
}

// After one Rotate, kKey is the current key. Each OpenSSL-encrypted content, of varying size, must
// decode to the same text with respid 42 and code 0.
TEST(EnvelopeOracle, TheLibraryDecodesAnswersOpenSslEncrypted) {
  kvapi::SessionKeys keys;
  keys.Rotate(kKey);
  std::mt19937 random(7);
  for (std::size_t size = 0; size < 200; size += 1 + random() % 17) {
    const std::string content = ObjectOfSize(random, size);
    SCOPED_TRACE("content of " + std::to_string(content.size()) + " bytes");
    const std::string answer = R"({"respid":42,"command":"SELECT_CONTACTS","error_code":0,"error_message":"",)"
                               R"("content":")" + OpenSslEncrypt(kKey, content) + R"("})";
    kvapi::DecodedEnvelope decoded;
    ASSERT_TRUE(kvapi::DecodeEnvelope(answer, keys, &decoded)) << answer;
    EXPECT_EQ(decoded.respid, 42);
    EXPECT_EQ(decoded.status.error_code, 0);
    EXPECT_EQ(decoded.content, content);
  }
}

// Content encrypted under another key is still routed, but it settles with 630001 and empty
// content rather than passing the ciphertext through.
TEST(EnvelopeOracle, AnAnswerUnderAnotherKeyIsNotTakenForPlaintext) {
  kvapi::SessionKeys keys;
  keys.Rotate(kKey);
  const std::string answer = R"({"respid":5,"command":"SELECT_CONTACTS","error_code":0,"error_message":"",)"
                             R"("content":")" + OpenSslEncrypt("another key", R"({"contacts":[]})") + R"("})";
  kvapi::DecodedEnvelope decoded;
  ASSERT_TRUE(kvapi::DecodeEnvelope(answer, keys, &decoded));
  EXPECT_EQ(decoded.status.error_code, 630001);
  EXPECT_TRUE(decoded.content.empty());
}

}  // namespace
