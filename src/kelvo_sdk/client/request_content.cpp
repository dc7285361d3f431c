/*
 * Builds the JSON text sent with each request to the messenger. The key-code request carries only
 * the caller's identity, while each selection adds a request time and then its own members. Every
 * content opens with the same six identity members in a fixed order, written by WriteIdentity,
 * with the open user id under a key the caller chooses. SelectionContent writes the outer object
 * and the shared prefix, so each selection builder supplies only a lambda for its own members.
 */
#include "kelvo_sdk/client/request_content.h"

#include <vector>

#include "kelvo_sdk/json/json_text_writer.h"

namespace kvapi {
namespace {

// Room for a typical selection's content from the start.
constexpr std::size_t kContentInitialCapacity = 512;

// Members 1 to 6 of every selection request; the key-code request differs
// only in naming the open user id "loginid".
void WriteIdentity(JsonTextWriter& writer, const Config& config, const char* user_key) {
  writer.Key("appid");
  writer.String(config.appid);
  writer.Key(user_key);
  writer.String(config.open_userid);
  writer.Key("noncestr");
  writer.String(config.noncestr);
  writer.Key("signature");
  writer.String(config.signature);
  writer.Key("state");
  writer.String(config.state);
  writer.Key("timestamp");
  // The Config timestamp goes out through Int, whereas request_time and hwnd go through Int64.
  writer.Int(config.timestamp);
}

// A selection's content: the identity members and "request_time", then
// what `write_own_members` adds.
template <typename WriteOwnMembers>
std::string SelectionContent(const Config& config, std::int64_t request_time, WriteOwnMembers write_own_members) {
  JsonTextWriter writer(kContentInitialCapacity);
  writer.StartObject();
  WriteIdentity(writer, config, "open_userid");
  writer.Key("request_time");
  writer.Int64(request_time);
  // Own members follow request_time and come before the closing brace. A lambda that writes
  // nothing, as for contacts, leaves just the identity and the time.
  write_own_members(writer);
  writer.EndObject();
  return writer.Take();
}

void WriteStringArray(JsonTextWriter& writer, const char* key, const std::vector<std::string>& items) {
  writer.Key(key);
  writer.StartArray();
  // An empty vector still writes the key and an empty array, so the member is always present.
  for (const auto& item : items) writer.String(item);
  writer.EndArray();
}

}  // namespace

std::string BuildKeyCodeContent(const Config& config) {
  JsonTextWriter writer(kContentInitialCapacity);
  writer.StartObject();
  WriteIdentity(writer, config, "loginid");
  writer.EndObject();
  return writer.Take();
}

std::string BuildSelectContactsContent(const Config& config, std::int64_t request_time) {
  // Contacts add nothing, so the object holds the six identity members followed by "request_time".
  return SelectionContent(config, request_time, [](JsonTextWriter&) {});
}

std::string BuildSelectPrivilegedContactContent(const Config& config,
                                                const KVKSelectPrivilegedContactReq& request,
                                                std::int64_t request_time) {
  // The lambda captures request by reference; that is valid because SelectionContent calls it
  // before returning.
  return SelectionContent(config, request_time, [&request](JsonTextWriter& writer) {
    writer.Key("hwnd");
    writer.Int64(request.hwnd);
    WriteStringArray(writer, "selected_tickets", request.selected_tickets);
    WriteStringArray(writer, "selected_open_user_ids", request.selected_open_user_ids);
  });
}

std::string BuildSelectUserDialTicketContent(const Config& config,
                                             const KVKSelectUserDialTicketReq& request,
                                             std::int64_t request_time) {
  return SelectionContent(config, request_time, [&request](JsonTextWriter& writer) {
    writer.Key("login_open_userid");
    writer.String(request.login_open_userid);
    writer.Key("meeting_id");
    writer.String(request.meeting_id);
  });
}

}  // namespace kvapi
