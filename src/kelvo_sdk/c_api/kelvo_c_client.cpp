// The messenger client's C entry points: check the input, forward to the
// facade, and turn each result record into its C view for the callback.

#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/c_api/c_client.h"
#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/c_api/client_registry.h"
#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/log/redact.h"

using kelvo_c::CClient;
using kelvo_c::ClientRegistry;
using kelvo_c::GuardedEntry;

namespace {

// Pointers into `strings`, valid while they live.
std::vector<const char*> Views(const std::vector<std::string>& strings) {
  std::vector<const char*> views;
  views.reserve(strings.size());
  for (const auto& text : strings) views.push_back(text.c_str());
  return views;
}

// A C array of strings: NULL only with a count of 0, and no NULL entry.
kelvo_status CopyStrings(const char* const* array, std::int32_t count, std::vector<std::string>* out) {
  if (count < 0) return KELVO_ERROR_INVALID_ARGUMENT;
  if (count > 0 && array == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
  for (std::int32_t i = 0; i < count; ++i) {
    if (array[i] == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    out->emplace_back(array[i]);
  }
  return KELVO_OK;
}

// The callback runs only while the client is open: closing drops the facade,
// and with it every pending callback.
template <typename Fn, typename Result>
void DeliverResult(const std::weak_ptr<CClient>& weak, Fn callback, void* user, const Result& result) {
  auto client = weak.lock();
  if (!client) return;
  client->Deliver([&] { kelvo_c::CallHost([&] { callback(user, &result); }); });
}

}  // namespace

extern "C" {

KELVO_C_API int KELVO_CALL kelvo_api_version(void) { return KELVO_C_API_VERSION; }

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_open(const kelvo_config* config, const kelvo_handlers* handlers,
                                                       kelvo_client** out_client) {
  return GuardedEntry(__func__, [&] {
    if (config == nullptr || handlers == nullptr || out_client == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    if (config->app_id == nullptr || config->open_user_id == nullptr || config->nonce == nullptr ||
        config->signature == nullptr || config->state == nullptr || handlers->key_code == nullptr) {
      return KELVO_ERROR_NULL_ARGUMENT;
    }
    kvapi::Config identity;
    identity.appid = config->app_id;
    identity.open_userid = config->open_user_id;
    identity.signature = config->signature;
    identity.state = config->state;
    identity.noncestr = config->nonce;
    identity.timestamp = config->timestamp;
    *out_client = ClientRegistry::Instance().Add(CClient::Open(identity, *handlers));
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_request_key_code(kelvo_client* handle) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    const kelvo_status status = ClientRegistry::Instance().Find(handle, &client);
    if (status != KELVO_OK) return status;
    CClient::ActiveScope active(*client);
    client->wrapper().Init(client->config());
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_check_user(kelvo_client* handle, const char* open_user_id,
                                                             int* out_matches) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    const kelvo_status status = ClientRegistry::Instance().Find(handle, &client);
    if (status != KELVO_OK) return status;
    if (open_user_id == nullptr || out_matches == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    bool matches = false;
    const kelvo_status checked = client->CheckUser(open_user_id, &matches);
    if (checked == KELVO_OK) *out_matches = matches ? 1 : 0;
    return checked;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_set_session_key(kelvo_client* handle, const char* session_key) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    const kelvo_status status = ClientRegistry::Instance().Find(handle, &client);
    if (status != KELVO_OK) return status;
    if (session_key == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    KV_LOG(6, "kelvo_client_set_session_key") << "session key " << RedactSecret(session_key);
    CClient::ActiveScope active(*client);
    client->wrapper().SetSessionKey(session_key);
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_select_contacts(kelvo_client* handle, kelvo_contacts_fn callback,
                                                                  void* user) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    const kelvo_status status = ClientRegistry::Instance().Find(handle, &client);
    if (status != KELVO_OK) return status;
    if (callback == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    std::weak_ptr<CClient> weak = client;
    CClient::ActiveScope active(*client);
    client->wrapper().SelectContact(
        client->config(), [weak, callback, user](kvapi::Status reply, const std::vector<kvapi::ContactNode>& nodes) {
          std::vector<const char*> ids;
          ids.reserve(nodes.size());
          for (const auto& node : nodes) ids.push_back(node.id.c_str());
          const kelvo_contacts_result result{reply.error_code, reply.error_message.c_str(),
                                             static_cast<std::int32_t>(ids.size()), ids.data()};
          DeliverResult(weak, callback, user, result);
        });
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_select_privileged_contacts(
    kelvo_client* handle, const kelvo_privileged_contacts_request* request, kelvo_privileged_contacts_fn callback,
    void* user) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    const kelvo_status status = ClientRegistry::Instance().Find(handle, &client);
    if (status != KELVO_OK) return status;
    if (request == nullptr || callback == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    kvapi::KVKSelectPrivilegedContactReq selection;
    selection.login_open_userid = client->config().open_userid;
    selection.hwnd = request->window;
    kelvo_status copied = CopyStrings(request->selected_open_user_ids, request->selected_open_user_id_count,
                                      &selection.selected_open_user_ids);
    if (copied != KELVO_OK) return copied;
    copied = CopyStrings(request->selected_tickets, request->selected_ticket_count, &selection.selected_tickets);
    if (copied != KELVO_OK) return copied;
    std::weak_ptr<CClient> weak = client;
    CClient::ActiveScope active(*client);
    client->wrapper().KVKSelectPrivilegedContact(
        selection, [weak, callback, user](kvapi::KVKSelectPrivilegedContactResp& reply) {
          const std::vector<const char*> ids = Views(reply.open_user_id_list);
          const kelvo_privileged_contacts_result result{
              reply.error_code,          reply.error_message.c_str(),     static_cast<std::int32_t>(ids.size()),
              ids.data(),                reply.selected_ticket.c_str(), reply.expires_in,
              reply.selected_user_count};
          DeliverResult(weak, callback, user, result);
        });
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_select_user_dial_ticket(kelvo_client* handle,
                                                                          const char* meeting_id,
                                                                          kelvo_dial_ticket_fn callback, void* user) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    const kelvo_status status = ClientRegistry::Instance().Find(handle, &client);
    if (status != KELVO_OK) return status;
    if (meeting_id == nullptr || callback == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    const kvapi::KVKSelectUserDialTicketReq selection{client->config().open_userid, meeting_id};
    std::weak_ptr<CClient> weak = client;
    CClient::ActiveScope active(*client);
    client->wrapper().KVKSelectUserDialTicketReq(
        selection, [weak, callback, user](kvapi::KVKSelectUserDialTicketResp& reply) {
          const std::vector<const char*> ids = Views(reply.login_open_userid);
          const kelvo_dial_ticket_result result{reply.error_code,
                                                reply.error_message.c_str(),
                                                static_cast<std::int32_t>(ids.size()),
                                                ids.data(),
                                                reply.selected_ticket.c_str(),
                                                reply.expires_in};
          DeliverResult(weak, callback, user, result);
        });
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_close(kelvo_client* handle) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    const kelvo_status status = ClientRegistry::Instance().Remove(handle, &client);
    client.reset();  // the last reference: the facade and its window go here
    return status;
  });
}

}  // extern "C"
