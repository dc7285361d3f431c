/*
 * Turns the JSON text of the messenger's replies into key-code, contact and selection records, and
 * narrows 64-bit error codes to the 32-bit fields those records carry. Each parser builds a
 * scratch document and writes its output only after the text parses, so a false return leaves the
 * output as it was. The selection parsers reset their fields before reading, so a member absent
 * from the reply reads as empty or zero.
 */
#include "kelvo_sdk/client/reply_parsers.h"

#include <rapidjson/document.h>

#include "kelvo_sdk/json/json_reader.h"

namespace kvapi {
namespace {

// The string elements of the array member `key`, in order; other elements
// are skipped, and a member that is no array gives nothing.
std::vector<std::string> StringElements(const rapidjson::Value& object, const char* key) {
  std::vector<std::string> items;
  const rapidjson::Value* array = nullptr;
  // A missing member, or one that is not an array, gives an empty list.
  if (!GetJsonArray(object, key, &array)) return items;
  // The reservation counts every element, including non-strings that are skipped later, so
  // capacity can exceed the final size.
  items.reserve(array->Size());
  for (const auto& element : array->GetArray()) {
    if (!element.IsString()) continue;
    // Cut at the first zero byte, as every other string read from a reply.
    items.emplace_back(element.GetString());
  }
  return items;
}

}  // namespace

std::int32_t NarrowErrorCode(std::int64_t code) {
  // For example, 2^32 + 5 keeps its low bits, 5, and -1 keeps 0xffffffff, which reads back as -1
  // once converted to a signed value.
  const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(code) & 0xffffffffu);
  // 2^32 has zero low bits but a non-zero code; returning 0 here would turn a failure into
  // success.
  if (low == 0 && code != 0) return kUnrepresentableErrorCode;
  return static_cast<std::int32_t>(low);
}

bool ParseKeyCodeReply(const std::string& content, KeyCodeReply* reply) {
  JsonScratchDocument scratch;
  rapidjson::Document& document = scratch.document();
  if (reply == nullptr || !ParseJson(content, &document)) return false;
  // Filled in a local first, so *reply is written only on success; members missing from the JSON
  // leave an empty code and a zero expiry.
  KeyCodeReply parsed;
  GetJsonString(document, "code", &parsed.code);
  GetJsonInt(document, "expire_time", &parsed.expire_time);
  *reply = std::move(parsed);
  return true;
}

bool ParseSelectContactsReply(const std::string& content, std::vector<ContactNode>* contacts) {
  JsonScratchDocument scratch;
  rapidjson::Document& document = scratch.document();
  if (contacts == nullptr || !ParseJson(content, &document)) return false;
  std::vector<ContactNode> nodes;
  const rapidjson::Value* array = nullptr;
  // A reply with no "contacts" array still returns true with an empty list, so it is reported as
  // success rather than as bad content.
  if (GetJsonArray(document, "contacts", &array)) {
    nodes.reserve(array->Size());
    for (const auto& element : array->GetArray()) {
      ContactNode node;
      // GetJsonString leaves the id empty for anything but an object with a string "id".
      GetJsonString(element, "id", &node.id);
      // Every element yields a node, so each position in the list matches a position in the
      // reply's array.
      nodes.push_back(std::move(node));
    }
  }
  *contacts = std::move(nodes);
  return true;
}

bool ParseSelectPrivilegedContactReply(const std::string& content, KVKSelectPrivilegedContactResp* resp) {
  JsonScratchDocument scratch;
  rapidjson::Document& document = scratch.document();
  if (resp == nullptr || !ParseJson(content, &document)) return false;
  // This writes straight into *resp, but only after ParseJson has succeeded. The resets below stop
  // values left from before from passing as reply members, whatever the record held.
  resp->open_user_id_list = StringElements(document, "open_user_id_list");
  resp->selected_ticket.clear();
  resp->expires_in = 0;
  resp->selected_user_count = 0;
  GetJsonString(document, "selected_ticket", &resp->selected_ticket);
  GetJsonInt(document, "expires_in", &resp->expires_in);
  GetJsonInt(document, "selected_user_count", &resp->selected_user_count);
  return true;
}

bool ParseSelectUserDialTicketReply(const std::string& content, KVKSelectUserDialTicketResp* resp) {
  JsonScratchDocument scratch;
  rapidjson::Document& document = scratch.document();
  if (resp == nullptr || !ParseJson(content, &document)) return false;
  // The same reset-then-read order as the privileged-contact parser: a missing "selected_ticket"
  // or "expires_in" reads as empty or zero.
  resp->login_open_userid = StringElements(document, "login_open_userid");
  resp->selected_ticket.clear();
  resp->expires_in = 0;
  GetJsonString(document, "selected_ticket", &resp->selected_ticket);
  GetJsonInt(document, "expires_in", &resp->expires_in);
  return true;
}

}  // namespace kvapi
