// The readers of the messenger's reply contents on any text: each parser
// accepts exactly the texts whose root is an object, leaves its output
// alone otherwise, and takes from the DOM exactly what the reply format
// says (checked by walking the DOM directly). Also the narrowing of 64-bit
// codes into the records' 32-bit fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "kelvo_sdk/json/json_reader.h"
#include "kelvo_sdk/client/reply_parsers.h"
#include "support/fuzz_check.h"
#include "support/json_probe.h"

namespace {

using fuzz::FirstMember;

std::string CutAtZero(const rapidjson::Value& value) {
  // Keeps only the bytes before the first embedded NUL. With no NUL, find returns npos and substr
  // keeps the whole string, so "ab\0cd" gives "ab" and "abc" stays "abc".
  const std::string whole(value.GetString(), value.GetStringLength());
  return whole.substr(0, whole.find('\0'));
}

std::string StringOr(const rapidjson::Value& object, const char* key, const std::string& fallback) {
  const rapidjson::Value* member = FirstMember(object, key);
  // The fallback is used when the key is absent or its value is not a string.
  return member != nullptr && member->IsString() ? CutAtZero(*member) : fallback;
}

std::int32_t IntOr(const rapidjson::Value& object, const char* key, std::int32_t fallback) {
  const rapidjson::Value* member = FirstMember(object, key);
  // Only values that pass IsInt, meaning 32-bit signed integers, count. For example, 2147483648 or
  // 1.5 gives the fallback.
  return member != nullptr && member->IsInt() ? member->GetInt() : fallback;
}

std::vector<std::string> StringElements(const rapidjson::Value& object, const char* key) {
  std::vector<std::string> items;
  const rapidjson::Value* member = FirstMember(object, key);
  // A missing member or a non-array gives an empty list. Below, non-string elements are skipped
  // rather than replaced, so the list can be shorter than the array.
  if (member == nullptr || !member->IsArray()) return items;
  for (const auto& element : member->GetArray()) {
    if (element.IsString()) items.push_back(CutAtZero(element));
  }
  return items;
}

void CheckNarrowing(std::int64_t code) {
  const std::int32_t narrow = kvapi::NarrowErrorCode(code);
  // The narrowed code is zero exactly when the 64-bit code is zero, so a failure is never reported
  // as success.
  FUZZ_CHECK((narrow == 0) == (code == 0), "a failure must not narrow to success");
  // When the low 32 bits are non-zero they must survive unchanged. When they are zero but the code
  // is not, as with 0x100000000, only a non-zero result is required.
  if (static_cast<std::uint32_t>(code) != 0) {
    FUZZ_CHECK(static_cast<std::uint32_t>(narrow) == static_cast<std::uint32_t>(code), "low 32 bits kept");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built with an explicit size, so embedded NULs in the fuzz input stay part of the content.
  const std::string content(reinterpret_cast<const char*>(data), size);
  // Default allocator, with kJsonStackCapacity as the parse stack capacity.
  rapidjson::Document document(nullptr, kvapi::kJsonStackCapacity);
  // This parse serves as the reference: each parser below must accept exactly when it succeeds.
  const bool is_object = kvapi::ParseJson(content, &document);

  kvapi::KeyCodeReply key_code;
  key_code.code = "untouched";
  FUZZ_CHECK(kvapi::ParseKeyCodeReply(content, &key_code) == is_object, "key-code parser acceptance");
  if (is_object) {
    FUZZ_CHECK(key_code.code == StringOr(document, "code", ""), "key code");
    FUZZ_CHECK(key_code.expire_time == IntOr(document, "expire_time", 0), "expire_time");
  } else {
    FUZZ_CHECK(key_code.code == "untouched", "key-code output touched on failure");
  }

  // Starts with one element so that a rejected text is visible as an unchanged size of 1. Accepted
  // texts must leave one node per element of "contacts", or none.
  std::vector<kvapi::ContactNode> contacts(1);
  FUZZ_CHECK(kvapi::ParseSelectContactsReply(content, &contacts) == is_object, "contacts parser acceptance");
  if (is_object) {
    const rapidjson::Value* list = FirstMember(document, "contacts");
    const std::size_t expected = list != nullptr && list->IsArray() ? list->Size() : 0;
    FUZZ_CHECK(contacts.size() == expected, "one node per element of \"contacts\"");
    for (std::size_t i = 0; i < expected; ++i) {
      FUZZ_CHECK(contacts[i].id == StringOr((*list)[static_cast<rapidjson::SizeType>(i)], "id", ""), "node id");
      // Only the id comes from the text; type and extra must keep their defaults.
      FUZZ_CHECK(contacts[i].type == 0 && contacts[i].extra.empty(), "node defaults");
    }
  } else {
    FUZZ_CHECK(contacts.size() == 1, "contacts output touched on failure");
  }

  kvapi::KVKSelectPrivilegedContactResp privileged;
  // The status fields are preset and must stay as they are whether the parse succeeds or not.
  privileged.error_code = 77;
  privileged.error_message = "kept";
  privileged.selected_ticket = "untouched";
  FUZZ_CHECK(kvapi::ParseSelectPrivilegedContactReply(content, &privileged) == is_object, "privileged acceptance");
  FUZZ_CHECK(privileged.error_code == 77 && privileged.error_message == "kept", "status fields are not the parser's");
  if (is_object) {
    FUZZ_CHECK(privileged.open_user_id_list == StringElements(document, "open_user_id_list"), "open user ids");
    FUZZ_CHECK(privileged.selected_ticket == StringOr(document, "selected_ticket", ""), "ticket");
    FUZZ_CHECK(privileged.expires_in == IntOr(document, "expires_in", 0), "expires_in");
    FUZZ_CHECK(privileged.selected_user_count == IntOr(document, "selected_user_count", 0), "user count");
  } else {
    FUZZ_CHECK(privileged.selected_ticket == "untouched", "privileged output touched on failure");
  }

  kvapi::KVKSelectUserDialTicketResp dial;
  // As above, error_code is preset to 77 and must survive the parse.
  dial.error_code = 77;
  dial.selected_ticket = "untouched";
  FUZZ_CHECK(kvapi::ParseSelectUserDialTicketReply(content, &dial) == is_object, "dial-ticket acceptance");
  FUZZ_CHECK(dial.error_code == 77, "status fields are not the parser's");
  if (is_object) {
    FUZZ_CHECK(dial.login_open_userid == StringElements(document, "login_open_userid"), "login ids");
    FUZZ_CHECK(dial.selected_ticket == StringOr(document, "selected_ticket", ""), "ticket");
    FUZZ_CHECK(dial.expires_in == IntOr(document, "expires_in", 0), "expires_in");
  } else {
    FUZZ_CHECK(dial.selected_ticket == "untouched", "dial output touched on failure");
  }

  // Codes: the first eight bytes as one, and whatever "error_code" holds.
  std::int64_t code = 0;
  // Packs up to the first eight input bytes big-endian: bytes 01 02 give 0x0102, and an empty
  // input gives 0.
  for (std::size_t i = 0; i < 8 && i < size; ++i) code = (code << 8) | data[i];
  CheckNarrowing(code);
  // The same variable is reused for the second check, which runs only when GetJsonInt64 reports
  // that it read "error_code".
  if (kvapi::GetJsonInt64(document, "error_code", &code)) CheckNarrowing(code);
  return 0;
}
