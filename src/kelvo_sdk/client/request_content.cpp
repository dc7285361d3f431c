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
  writer.Int(config.timestamp);
}

// Opens the object and writes what every selection starts with.
void StartSelection(JsonTextWriter& writer, const Config& config, std::int64_t request_time) {
  writer.StartObject();
  WriteIdentity(writer, config, "open_userid");
  writer.Key("request_time");
  writer.Int64(request_time);
}

void WriteStringArray(JsonTextWriter& writer, const char* key, const std::vector<std::string>& items) {
  writer.Key(key);
  writer.StartArray();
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
  JsonTextWriter writer(kContentInitialCapacity);
  StartSelection(writer, config, request_time);
  writer.EndObject();
  return writer.Take();
}

std::string BuildSelectPrivilegedContactContent(const Config& config,
                                                const KVKSelectPrivilegedContactReq& request,
                                                std::int64_t request_time) {
  JsonTextWriter writer(kContentInitialCapacity);
  StartSelection(writer, config, request_time);
  writer.Key("hwnd");
  writer.Int64(request.hwnd);
  WriteStringArray(writer, "selected_tickets", request.selected_tickets);
  WriteStringArray(writer, "selected_open_user_ids", request.selected_open_user_ids);
  writer.EndObject();
  return writer.Take();
}

std::string BuildSelectUserDialTicketContent(const Config& config,
                                             const KVKSelectUserDialTicketReq& request,
                                             std::int64_t request_time) {
  JsonTextWriter writer(kContentInitialCapacity);
  StartSelection(writer, config, request_time);
  writer.Key("login_open_userid");
  writer.String(request.login_open_userid);
  writer.Key("meeting_id");
  writer.String(request.meeting_id);
  writer.EndObject();
  return writer.Take();
}

}  // namespace kvapi
