// The envelope without any window: building requests, the session-key pair
// and decoding answers, including hostile ones.

#include "kelvo_sdk/channel/envelope.h"

#include <gtest/gtest.h>

#include <string>

#include "kelvo_sdk/json/json_value.h"
#include "kelvo_sdk/cipher/payload_cipher.h"
#include "messenger_sim/wire.h"

namespace {

using kvapi::BuildEnvelope;
using kvapi::DecodedEnvelope;
using kvapi::DecodeEnvelope;
using kvapi::SessionKeys;
using messenger_sim::EncryptContent;

const std::string kKeyA = "key-A-0123456789abcdef0123456789";
const std::string kKeyB = "key-B-0123456789abcdef0123456789";
const std::string kKeyC = "key-C-0123456789abcdef0123456789";

// JSON string literal of `text` (the contents used here need no escapes but quotes).
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Every answer here has the routable respid 7. For example, Answer(R"("content":"")") gives
// {"respid":7,"content":""}.
std::string Answer(const std::string& fields) { return "{\"respid\":7," + fields + "}"; }

// For the plain commands, content goes in unchanged as an escaped JSON string, and the renewal
// flag is left out even when it is asked for.
TEST(BuildEnvelope, PlainCommandsKeepTheirContentAndNeverAskForRenewal) {
  for (const char* command : {"GET_KEYCODE", "PG_JSAPI_TRANSFRER"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(BuildEnvelope(1, "app-1", command, R"({"a":1})", kKeyA, true),
              std::string(R"({"reqid":1,"app_id":"app-1","command":")") + command +
                  R"(","content":"{\"a\":1}"})");
  }
}

// Members appear in the order reqid, app_id, command, content. The content equals EncryptContent's
// output for the same key and text, and it decrypts back with that key.
TEST(BuildEnvelope, EncryptedCommandInKeyOrderAndDecryptable) {
  const std::string text = BuildEnvelope(42, "app-1", "SELECT_CONTACTS", R"({"appid":"app-1"})", kKeyA, false);
  const std::string prefix = R"({"reqid":42,"app_id":"app-1","command":"SELECT_CONTACTS","content":")";
  ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
  // Dropping the prefix and the 2 closing bytes (quote and brace) leaves the bare ciphertext.
  const std::string content = text.substr(prefix.size(), text.size() - prefix.size() - 2);
  EXPECT_EQ(content, EncryptContent(kKeyA, R"({"appid":"app-1"})"));
  std::string plaintext;
  ASSERT_TRUE(SessionKeys::DecryptWithKey(kKeyA, content, &plaintext));
  EXPECT_EQ(plaintext, R"({"appid":"app-1"})");
}

TEST(BuildEnvelope, RenewalFlagStandsBeforeTheContent) {
  // Empty content under a real key comes out empty, and the flag still appears before content.
  const std::string text = BuildEnvelope(3, "", "SELECT_CONTACTS", "", kKeyA, true);
  EXPECT_EQ(text, R"({"reqid":3,"app_id":"","command":"SELECT_CONTACTS","auto_renew_sk":true,"content":""})");
}

// With an empty key the content member is sent empty rather than carrying the plain text. Negative
// ids are written as they are.
TEST(BuildEnvelope, WithoutKeyTheContentIsSentEmpty) {
  EXPECT_EQ(BuildEnvelope(-5, "a", "SELECT_CONTACTS", R"({"x":1})", "", false),
            R"({"reqid":-5,"app_id":"a","command":"SELECT_CONTACTS","content":""})");
}

// The envelope is the JSON model's compact text of its members, whatever
// the strings hold: escapes, bytes above 0x7f, a zero byte cutting a string.
TEST(BuildEnvelope, SameTextAsTheJsonModelBuildsForAnyStrings) {
  struct Case {
    std::int64_t id;
    std::string app_id;
    std::string command;
    std::string content;
    std::string key;
    bool renewal;
    const char* why;
  };
  // The row built from "SELECT_CONTACTS\0tail" keeps all 20 bytes, 15 of them before the zero
  // byte. Its expected text follows IsPlainCommand on the full string, like every other row.
  const Case kCases[] = {
      {1, "app", "SELECT_CONTACTS", R"({"a":1})", kKeyA, false, "encrypted"},
      {2, "app", "SELECT_CONTACTS", R"({"a":1})", kKeyA, true, "encrypted, renewal on"},
      {-3, "a\"b\\c\n\x01", "GET_KEYCODE", "q\"\t\x1f\xc3\xa9\xff", kKeyA, true, "escapes and high bytes"},
      {4, std::string("cut\0off", 7), "PG_JSAPI_TRANSFRER", std::string("x\0y", 3), "", false, "zero bytes"},
      {INT64_MAX, "", std::string("SELECT_CONTACTS\0tail", 20), "", "", true, "command cut to an encrypted one"},
      {INT64_MIN, "app", "OTHER", std::string(3000, 'z'), kKeyB, false, "long content"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // The reference follows the library's rules: plain commands keep their content; other commands
    // get the optional flag, then the ciphertext, which is cleared when Encrypt fails.
    kvapi::JsonDocument document;
    auto envelope = document.CreateObject();
    envelope->SetInt64("reqid", c.id);
    envelope->SetString("app_id", c.app_id);
    envelope->SetString("command", c.command);
    if (kvapi::IsPlainCommand(c.command)) {
      envelope->SetString("content", c.content);
    } else {
      if (c.renewal) envelope->SetBool("auto_renew_sk", true);
      std::string encrypted;
      if (!kvapi::PayloadCipher(c.key).Encrypt(c.content, &encrypted)) encrypted.clear();
      envelope->SetString("content", encrypted);
    }
    EXPECT_EQ(BuildEnvelope(c.id, c.app_id, c.command, c.content, c.key, c.renewal), kvapi::ToString(envelope));
  }
}

// Rotate moves the current key into the previous slot, and Decrypt tries both keys. After A then
// B, both keys decrypt. After C, key A fails, and the output string is left untouched.
TEST(SessionKeys, PreviousKeyDecryptsAfterOneRotationNotAfterTwo) {
  SessionKeys keys;
  EXPECT_FALSE(keys.HasCurrent());
  keys.Rotate(kKeyA);
  keys.Rotate(kKeyB);
  EXPECT_TRUE(keys.HasCurrent());
  std::string plaintext;
  EXPECT_TRUE(keys.Decrypt(EncryptContent(kKeyB, R"({"k":"b"})"), &plaintext));
  EXPECT_EQ(plaintext, R"({"k":"b"})");
  EXPECT_TRUE(keys.Decrypt(EncryptContent(kKeyA, R"({"k":"a"})"), &plaintext));
  EXPECT_EQ(plaintext, R"({"k":"a"})");
  keys.Rotate(kKeyC);
  plaintext = "untouched";
  EXPECT_FALSE(keys.Decrypt(EncryptContent(kKeyA, R"({"k":"a"})"), &plaintext));
  EXPECT_EQ(plaintext, "untouched");
}

// Rotating the same key twice fills both slots with it. Rotating in an empty key makes HasCurrent
// false, but the previous key still decrypts.
TEST(SessionKeys, SameKeyTwiceLeavesBothEqualAndEmptyKeyClosesTheGate) {
  SessionKeys keys;
  keys.Rotate(kKeyA);
  keys.Rotate(kKeyA);
  EXPECT_EQ(keys.current(), kKeyA);
  EXPECT_EQ(keys.previous(), kKeyA);
  keys.Rotate("");
  EXPECT_FALSE(keys.HasCurrent());
  std::string plaintext;
  EXPECT_TRUE(keys.Decrypt(EncryptContent(kKeyA, "{}"), &plaintext)) << "previous key still answers";
}

// A decrypt succeeds only when the plaintext parses as a JSON object. Every failing row leaves the
// output string untouched.
TEST(SessionKeys, DecryptWithKeyNeedsAJsonObject) {
  struct Case {
    std::string key;
    std::string encoded;
    bool ok;
    const char* why;
  };
  const Case kCases[] = {
      {kKeyA, EncryptContent(kKeyA, R"({"a":[1,2]})"), true, "object under the right key"},
      {kKeyB, EncryptContent(kKeyA, R"({"a":[1,2]})"), false, "wrong key gives garbage"},
      {kKeyA, EncryptContent(kKeyA, "[1,2]"), false, "array is not an object"},
      {kKeyA, EncryptContent(kKeyA, "\"text\""), false, "string is not an object"},
      {kKeyA, EncryptContent(kKeyA, "{\"a\":"), false, "truncated JSON"},
      {kKeyA, "%%%%not base64%%%%", false, "not base64"},
      {kKeyA, R"({"a":1})", false, "plain JSON is not ciphertext"},
      {"", EncryptContent(kKeyA, "{}"), false, "empty key"},
      {kKeyA, "QUJD", false, "shorter than one block"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string plaintext = "untouched";
    EXPECT_EQ(SessionKeys::DecryptWithKey(c.key, c.encoded, &plaintext), c.ok);
    if (!c.ok) {
      EXPECT_EQ(plaintext, "untouched");
    }
  }
}

// ExtractNewKey decrypts with either held key and returns the new_sk string. It returns an empty
// string when nothing decrypts, when new_sk is absent or not a string, and for empty input.
TEST(SessionKeys, ExtractNewKey) {
  SessionKeys keys;
  keys.Rotate(kKeyA);
  keys.Rotate(kKeyB);
  struct Case {
    std::string encoded;
    std::string key;
    const char* why;
  };
  const Case kCases[] = {
      {EncryptContent(kKeyB, R"({"new_sk":"next"})"), "next", "under the current key"},
      {EncryptContent(kKeyA, R"({"new_sk":"next"})"), "next", "under the previous key"},
      {EncryptContent(kKeyC, R"({"new_sk":"next"})"), "", "under an unknown key"},
      {EncryptContent(kKeyB, R"({"new_sk":5})"), "", "not a string"},
      {EncryptContent(kKeyB, R"({"other":"x"})"), "", "absent"},
      {"", "", "empty input"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(keys.ExtractNewKey(c.encoded), c.key);
  }
}

// routed is DecodeEnvelope's return value; the status and content fields are checked only when it
// is true.
struct DecodeCase {
  std::string text;
  bool routed;
  std::int64_t code;
  std::string message;
  std::string content;
  const char* why;
};

void ExpectDecodes(const SessionKeys& keys, const DecodeCase& c) {
  SCOPED_TRACE(c.why);
  DecodedEnvelope decoded;
  ASSERT_EQ(DecodeEnvelope(c.text, keys, &decoded), c.routed);
  if (!c.routed) return;
  EXPECT_EQ(decoded.status.error_code, c.code);
  EXPECT_EQ(decoded.status.error_message, c.message);
  EXPECT_EQ(decoded.content, c.content);
}

// A text is dropped unless it is one JSON object whose respid is a non-zero integer within int64.
// Anything else is dropped: wrong roots, malformed text, or a respid that is missing, 0, a string,
// a fraction, an exponent, null, or 9223372036854775808 (one past the int64 maximum).
TEST(DecodeEnvelope, MessagesThatAreDropped) {
  SessionKeys keys;
  keys.Rotate(kKeyA);
  // 100000 levels of nesting must be rejected without exhausting the stack. deep_object nests
  // 50000 levels inside an envelope that is still routed.
  const std::string deep_array = std::string(100000, '[') + std::string(100000, ']');
  const std::string deep_object = "{\"respid\":7,\"x\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
  // The zero-byte row is the 5 bytes {"res, then a zero byte, then a closing brace. It is dropped
  // even though a byte follows the zero.
  const DecodeCase kCases[] = {
      {"", false, 0, "", "", "empty text"},
      {"null", false, 0, "", "", "null root"},
      {"[{\"respid\":7}]", false, 0, "", "", "array root"},
      {"7", false, 0, "", "", "number root"},
      {"\"respid\"", false, 0, "", "", "string root"},
      {"{\"respid\":7", false, 0, "", "", "truncated"},
      {"{\"respid\":7,}", false, 0, "", "", "trailing comma"},
      {"{\"respid\":7} x", false, 0, "", "", "garbage after the root"},
      {"\xff\xfe\x00\x01", false, 0, "", "", "binary bytes"},
      {"{}", false, 0, "", "", "no respid"},
      {"{\"respid\":0,\"command\":\"SELECT_CONTACTS\"}", false, 0, "", "", "respid 0"},
      {"{\"respid\":\"7\"}", false, 0, "", "", "respid as a string"},
      {"{\"respid\":7.0}", false, 0, "", "", "respid as a fraction"},
      {"{\"respid\":1e3}", false, 0, "", "", "respid with an exponent"},
      {"{\"respid\":9223372036854775808}", false, 0, "", "", "respid past int64"},
      {"{\"respid\":null}", false, 0, "", "", "respid null"},
      {deep_array, false, 0, "", "", "deeply nested array"},
      {std::string("{\"respid\":7}", 5) + std::string(1, '\0') + "}", false, 0, "", "", "zero byte cuts the text"},
  };
  for (const auto& c : kCases) ExpectDecodes(keys, c);
  // Deep nesting elsewhere in a routable envelope costs heap, not the stack.
  ExpectDecodes(keys, {deep_object, true, 630001, "", "", "deep member, no content"});
}

// An envelope error_code other than 0 wins and empties the content. Otherwise the content must
// decrypt, under the current or previous key, to an object; if not, the status is 630001 with the
// envelope's message. A decrypted object's own error_code or error_message then replaces the
// status.
TEST(DecodeEnvelope, SettlesTheStatusInTheDocumentedOrder) {
  SessionKeys keys;
  keys.Rotate(kKeyA);
  keys.Rotate(kKeyB);
  const std::string contacts = R"({"contacts":[{"id":"c1"}]})";
  const std::string under_b = Quoted(EncryptContent(kKeyB, contacts));
  const std::string under_a = Quoted(EncryptContent(kKeyA, contacts));
  const std::string under_c = Quoted(EncryptContent(kKeyC, contacts));
  const std::string sel = R"("command":"SELECT_CONTACTS",)";
  const std::string chat = R"("command":"OPEN_EXISTED_CHAT_WITH_MSG",)";
  const std::string keycode = R"("command":"GET_KEYCODE",)";
  // Within the content, a non-zero error_code empties it, while code 0 or a message alone keeps
  // it. Members of the wrong type count as absent. Open-chat with empty content is code 0 and
  // keeps the message. GET_KEYCODE and PG_JSAPI_TRANSFRER content is read as plain JSON and must
  // be an object.
  const DecodeCase kCases[] = {
      {Answer(sel + "\"content\":" + under_b), true, 0, "", contacts, "current key"},
      {Answer(sel + "\"content\":" + under_a), true, 0, "", contacts, "previous key"},
      {Answer(sel + "\"content\":" + under_c), true, 630001, "", "", "unknown key"},
      {Answer(sel + R"("content":"!!!not base64!!!")"), true, 630001, "", "", "not base64"},
      {Answer(sel + R"("content":"{\"contacts\":[]}")"), true, 630001, "", "",
       "plain object where ciphertext belongs is not taken"},
      {Answer(sel + "\"content\":" + Quoted(EncryptContent(kKeyB, "[1]"))), true, 630001, "", "", "decrypts to an array"},
      {Answer(sel + R"("content":"")"), true, 630001, "", "", "empty content"},
      {Answer(sel + R"("content":5)"), true, 630001, "", "", "content of the wrong type"},
      {Answer(sel.substr(0, sel.size() - 1)), true, 630001, "", "", "no content at all"},
      {Answer(sel + R"("error_message":"why","content":"")"), true, 630001, "why", "",
       "630001 keeps the envelope's message"},
      {Answer(sel + R"("error_code":77,"error_message":"boom","content":"")"), true, 77, "boom", "",
       "envelope error wins over empty content"},
      {Answer(sel + R"("error_code":77,"error_message":"boom","content":)" + under_c), true, 77, "boom", "",
       "envelope error wins over undecryptable content"},
      {Answer(sel + R"("error_code":77,"content":)" + under_b), true, 77, "", "",
       "envelope error empties good content"},
      {Answer(sel + R"("error_code":-9223372036854775808,"content":"")"), true, INT64_MIN, "", "",
       "int64 minimum passes through"},
      {Answer(sel + R"("error_code":"77","content":)" + under_b), true, 0, "", contacts,
       "envelope error_code as a string counts as absent"},
      {Answer(sel + R"("error_message":7,"content":)" + under_b), true, 0, "", contacts,
       "envelope error_message of the wrong type counts as absent"},
      {Answer(sel + "\"content\":" + Quoted(EncryptContent(kKeyB, R"({"error_code":5,"error_message":"denied"})"))), true,
       5, "denied", "", "error inside the content"},
      {Answer(sel + "\"content\":" + Quoted(EncryptContent(kKeyB, R"({"error_code":"5","a":1})"))), true, 0, "",
       R"({"error_code":"5","a":1})", "content error_code as a string is ignored"},
      {Answer(sel + R"("error_message":"env","content":)" +
              Quoted(EncryptContent(kKeyB, R"({"error_message":"inner","a":1})"))),
       true, 0, "inner", R"({"error_message":"inner","a":1})", "content message alone replaces, code stays 0"},
      {Answer(sel + "\"content\":" + Quoted(EncryptContent(kKeyB, R"({"error_code":0,"a":1})"))), true, 0, "",
       R"({"error_code":0,"a":1})", "content error_code 0 keeps the content"},
      {Answer(chat + R"("error_code":9,"error_message":"x","content":"")"), true, 0, "x", "",
       "open-chat with empty content is success whatever the envelope says"},
      {Answer(chat + "\"content\":" + under_c), true, 630001, "", "", "open-chat with undecryptable content"},
      {Answer(chat + "\"content\":" + under_b), true, 0, "", contacts, "open-chat with content"},
      {Answer(keycode + R"("content":"{\"code\":\"kc\",\"expire_time\":300}")"), true, 0, "",
       R"({"code":"kc","expire_time":300})", "key code travels in plain"},
      {Answer(keycode + "\"content\":" + under_b), true, 630001, "", "", "key code content is never decrypted"},
      {Answer(keycode + R"("content":"[1]")"), true, 630001, "", "", "plain content that is no object"},
      {Answer(R"("command":"PG_JSAPI_TRANSFRER","content":"{}")"), true, 0, "", "{}", "js-api transfer is plain"},
      {Answer(R"("command":7,"content":)" + under_b), true, 0, "", contacts, "command of the wrong type is empty"},
      {"{\"respid\":-3,\"content\":" + under_b + "}", true, 0, "", contacts, "negative respid is an id"},
  };
  for (const auto& c : kCases) ExpectDecodes(keys, c);
}

// respid 9007199254740993 is one above 2^53, so it matches only if it is read as an integer rather
// than a double. The key pair is empty, so the empty content settles as 630001, while command and
// new_sk_content are kept verbatim.
TEST(DecodeEnvelope, KeepsRespidCommandAndRenewalContent) {
  SessionKeys keys;
  DecodedEnvelope decoded;
  ASSERT_TRUE(DecodeEnvelope(
      R"({"respid":9007199254740993,"command":"SCHEMA_SELECT_CONTACTS","content":"","new_sk_content":"abc"})", keys,
      &decoded));
  EXPECT_EQ(decoded.respid, 9007199254740993LL);
  EXPECT_EQ(decoded.command, "SCHEMA_SELECT_CONTACTS");
  EXPECT_EQ(decoded.new_sk_content, "abc");
  EXPECT_EQ(decoded.status.error_code, 630001);
}

}  // namespace
