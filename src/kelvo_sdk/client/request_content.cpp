#include "kelvo_sdk/client/request_content.h"

#include <memory>
#include <vector>

#include "kelvo_sdk/json/json_value.h"

namespace kvapi {
namespace {

// Members 1 to 6 of every selection request; the key-code request differs
// only in naming the open user id "loginid".
void SetIdentity(JsonObject& object, const Config& config, const char* user_key) {
  object.SetString("appid", config.appid);
  object.SetString(user_key, config.open_userid);
  object.SetString("noncestr", config.noncestr);
  object.SetString("signature", config.signature);
  object.SetString("state", config.state);
  object.SetInt("timestamp", config.timestamp);
}

std::shared_ptr<JsonObject> SelectionBase(JsonDocument& document, const Config& config,
                                          std::int64_t request_time) {
  auto object = document.CreateObject();
  SetIdentity(*object, config, "open_userid");
  object->SetInt64("request_time", request_time);
  return object;
}

std::shared_ptr<JsonArray> StringArray(JsonDocument& document, const std::vector<std::string>& items) {
  auto array = document.CreateArray();
  for (const auto& item : items) array->AddString(item);
  return array;
}

}  // namespace

std::string BuildKeyCodeContent(const Config& config) {
  JsonDocument document;
  auto object = document.CreateObject();
  SetIdentity(*object, config, "loginid");
  return ToString(object);
}

std::string BuildSelectContactsContent(const Config& config, std::int64_t request_time) {
  JsonDocument document;
  return ToString(SelectionBase(document, config, request_time));
}

std::string BuildSelectPrivilegedContactContent(const Config& config,
                                                const KVKSelectPrivilegedContactReq& request,
                                                std::int64_t request_time) {
  JsonDocument document;
  auto object = SelectionBase(document, config, request_time);
  object->SetInt64("hwnd", request.hwnd);
  object->SetValue("selected_tickets", StringArray(document, request.selected_tickets));
  object->SetValue("selected_open_user_ids", StringArray(document, request.selected_open_user_ids));
  return ToString(object);
}

std::string BuildSelectUserDialTicketContent(const Config& config,
                                             const KVKSelectUserDialTicketReq& request,
                                             std::int64_t request_time) {
  JsonDocument document;
  auto object = SelectionBase(document, config, request_time);
  object->SetString("login_open_userid", request.login_open_userid);
  object->SetString("meeting_id", request.meeting_id);
  return ToString(object);
}

}  // namespace kvapi
