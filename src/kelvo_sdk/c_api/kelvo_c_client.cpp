// The messenger client's C entry points: check the input, forward to the
// facade, and turn each result record into its C view for the callback.

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/c_api/c_client.h"
#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/c_api/c_lifetime.h"
#include "kelvo_sdk/c_api/client_registry.h"
#include "kelvo_sdk/c_api/final_call.h"
#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/log/redact.h"

using kelvo_c::CClient;
using kelvo_c::ClientRegistry;
using kelvo_c::FinalCall;
using kelvo_c::GuardedEntry;
using kelvo_c::MakeFinalCall;
using kelvo_c::MessageFor;

namespace {

// Pointers into `strings`, valid while they live.
std::vector<const char*> Views(const std::vector<std::string>& strings) {
  // The returned pointers stay valid only while the strings are alive and unmodified.
  std::vector<const char*> views;
  views.reserve(strings.size());
  for (const auto& text : strings) views.push_back(text.c_str());
  return views;
}

// A C array of strings: NULL only with a count of 0, and no NULL entry.
kelvo_status CopyStrings(const char* const* array, std::int32_t count, std::vector<std::string>* out) {
  // A count of 0 accepts a null array. A negative count is rejected before the array is touched.
  if (count < 0) return KELVO_ERROR_INVALID_ARGUMENT;
  if (count > 0 && array == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
  for (std::int32_t i = 0; i < count; ++i) {
    if (array[i] == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    // Entries before a null one are already appended. On failure the caller drops the whole
    // selection, so nothing is sent.
    out->emplace_back(array[i]);
  }
  return KELVO_OK;
}

// A host-filled record: at least version 2.0's size, read up to our own.
template <typename Record>
kelvo_status ReadRecord(const Record* given, Record* out) {
  // The host's size field must be at least our struct's size. A larger record is accepted, and
  // only our own prefix is copied.
  if (given->size < sizeof(Record)) return KELVO_ERROR_INVALID_ARGUMENT;
  std::memcpy(out, given, sizeof(Record));
  return KELVO_OK;
}

// Results of a call that ended without the messenger's answer.
kelvo_contacts_result DroppedContacts(std::int64_t code) {
  // A dropped result carries no entries: a count of 0 with a null array, and empty strings where
  // the record has them.
  return {code, kelvo_result_text(code), 0, nullptr};
}
kelvo_privileged_contacts_result DroppedPrivileged(std::int64_t code) {
  return {code, kelvo_result_text(code), 0, nullptr, "", 0, 0};
}
kelvo_dial_ticket_result DroppedDialTicket(std::int64_t code) {
  return {code, kelvo_result_text(code), 0, nullptr, "", 0};
}

// Hands a result to the host through the request's final call, as one of
// the client's callbacks while the client is open.
template <typename Fn, typename Result>
void DeliverResult(const std::weak_ptr<CClient>& weak, const std::shared_ptr<FinalCall>& final_call, Fn callback,
                   void* user, const Result& result) {
  // Delivery goes through the FinalCall. An answer arriving after the drop call, or a second
  // answer, never reaches the host.
  auto deliver = [&] { final_call->Run([&] { callback(user, &result); }); };
  // While the client lives, the callback runs inside its ActiveScope, so a kelvo_client_close
  // issued from the callback waits until it returns. Once the client is gone, the answer is still
  // delivered, directly.
  if (auto client = weak.lock()) {
    client->Deliver(deliver);
  } else {
    deliver();
  }
}

}  // namespace

extern "C" {

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_open(const kelvo_config* config, const kelvo_handlers* handlers,
                                                       kelvo_client** out_client) {
  return GuardedEntry(__func__, [&] {
    // The null checks come before ReadRecord, which reads each record's size field.
    if (config == nullptr || handlers == nullptr || out_client == nullptr) return KELVO_ERROR_NULL_ARGUMENT;
    kelvo_config given{};
    kelvo_handlers on{};
    kelvo_status read = ReadRecord(config, &given);
    if (read == KELVO_OK) read = ReadRecord(handlers, &on);
    if (read != KELVO_OK) return read;
    // These fields and key_code are required. Other handlers, such as messenger_launched, may be
    // null.
    if (given.app_id == nullptr || given.open_user_id == nullptr || given.nonce == nullptr ||
        given.signature == nullptr || given.state == nullptr || on.key_code == nullptr) {
      return KELVO_ERROR_NULL_ARGUMENT;
    }
    kvapi::Config identity;
    identity.appid = given.app_id;
    identity.open_userid = given.open_user_id;
    identity.signature = given.signature;
    identity.state = given.state;
    identity.noncestr = given.nonce;
    identity.timestamp = given.timestamp;
    std::shared_ptr<CClient> client;
    // The window is made on this thread, which becomes the client's owner thread. Every later call
    // through the handle must come from it.
    const kelvo_status opened = CClient::Open(identity, on, given.launch_timeout_ms, &client);
    if (opened != KELVO_OK) return opened;
    *out_client = ClientRegistry::Instance().Add(std::move(client));
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_request_key_code(kelvo_client* handle) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    // The handle and thread are checked before the arguments, so a closed handle reports
    // KELVO_ERROR_CLOSED even when other arguments are null.
    const kelvo_status status = ClientRegistry::Instance().Find(handle, &client);
    if (status != KELVO_OK) return status;
    // The scope keeps a close requested by a callback inside Init from tearing the messenger
    // client down while Init is running.
    CClient::ActiveScope active(*client);
    client->client().Init(client->config());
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
    // out_matches is left untouched when CheckUser returns KELVO_ERROR_NOT_READY.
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
    // The session key reaches the log only in redacted form.
    KV_LOG(6, "kelvo_client_set_session_key") << "session key " << RedactSecret(session_key);
    CClient::ActiveScope active(*client);
    client->client().SetSessionKey(session_key);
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
    // The request's callback holds only a weak reference, so a pending request does not keep a
    // closed client alive.
    std::weak_ptr<CClient> weak = client;
    // Every copy of the callback shares this FinalCall. The host's callback therefore runs once,
    // with either the answer or the drop code.
    const auto final_call = MakeFinalCall(callback, user, &DroppedContacts);
    CClient::ActiveScope active(*client);
    client->client().SelectContact(
        client->config(),
        [weak, final_call, callback, user](kvapi::Status reply, const std::vector<kvapi::ContactNode>& nodes) {
          std::vector<const char*> ids;
          ids.reserve(nodes.size());
          // The ids point into nodes and are valid only during the host's callback. A host that
          // keeps them must copy them.
          for (const auto& node : nodes) ids.push_back(node.id.c_str());
          // An empty message with a nonzero code gets the library's own text for that code. A code
          // of 0 passes the messenger's message through as it is.
          const kelvo_contacts_result result{reply.error_code, MessageFor(reply.error_code, reply.error_message),
                                             static_cast<std::int32_t>(ids.size()), ids.data()};
          DeliverResult(weak, final_call, callback, user, result);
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
    kelvo_privileged_contacts_request given{};
    kelvo_status copied = ReadRecord(request, &given);
    if (copied != KELVO_OK) return copied;
    kvapi::KVKSelectPrivilegedContactReq selection;
    // The signed-in user comes from the client's configuration, not from the host's record.
    selection.login_open_userid = client->config().open_userid;
    // The handle travels as the signed 64-bit "hwnd", its bits unchanged.
    selection.hwnd = static_cast<std::int64_t>(given.window);
    // Both string arrays are copied here, so the host may free them as soon as this call returns.
    copied = CopyStrings(given.selected_open_user_ids, given.selected_open_user_id_count,
                         &selection.selected_open_user_ids);
    if (copied != KELVO_OK) return copied;
    copied = CopyStrings(given.selected_tickets, given.selected_ticket_count, &selection.selected_tickets);
    if (copied != KELVO_OK) return copied;
    std::weak_ptr<CClient> weak = client;
    const auto final_call = MakeFinalCall(callback, user, &DroppedPrivileged);
    CClient::ActiveScope active(*client);
    client->client().SelectPrivilegedContact(
        selection, [weak, final_call, callback, user](const kvapi::Status& exchange,
                                                      kvapi::KVKSelectPrivilegedContactResp& reply) {
          // ids borrow from reply, which outlives the synchronous DeliverResult call below.
          const std::vector<const char*> ids = Views(reply.open_user_id_list);
          // The code as the exchange had it, not the record's 32-bit copy.
          const kelvo_privileged_contacts_result result{exchange.error_code,
                                                        MessageFor(exchange.error_code, reply.error_message),
                                                        static_cast<std::int32_t>(ids.size()),
                                                        ids.data(),
                                                        reply.selected_ticket.c_str(),
                                                        reply.expires_in,
                                                        reply.selected_user_count};
          DeliverResult(weak, final_call, callback, user, result);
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
    // The request names the configured user and the given meeting. The meeting id string is copied
    // into it.
    const kvapi::KVKSelectUserDialTicketReq selection{client->config().open_userid, meeting_id};
    std::weak_ptr<CClient> weak = client;
    const auto final_call = MakeFinalCall(callback, user, &DroppedDialTicket);
    CClient::ActiveScope active(*client);
    client->client().SelectUserDialTicket(
        selection,
        [weak, final_call, callback, user](const kvapi::Status& exchange, kvapi::KVKSelectUserDialTicketResp& reply) {
          // The ids borrow from reply's login_open_userid list for the duration of the callback
          // only.
          const std::vector<const char*> ids = Views(reply.login_open_userid);
          const kelvo_dial_ticket_result result{exchange.error_code,
                                                MessageFor(exchange.error_code, reply.error_message),
                                                static_cast<std::int32_t>(ids.size()),
                                                ids.data(),
                                                reply.selected_ticket.c_str(),
                                                reply.expires_in};
          DeliverResult(weak, final_call, callback, user, result);
        });
    return KELVO_OK;
  });
}

KELVO_C_API kelvo_status KELVO_CALL kelvo_client_close(kelvo_client* handle) {
  return GuardedEntry(__func__, [&] {
    std::shared_ptr<CClient> client;
    // Remove runs first, so the handle reports KELVO_ERROR_CLOSED at once, even when the teardown
    // itself waits for a running callback.
    const kelvo_status status = ClientRegistry::Instance().Remove(handle, &client);
    // Now, or when the client's running callback returns.
    if (status == KELVO_OK) client->Close();
    return status;
  });
}

}  // extern "C"

namespace kelvo_c {

void CloseAllForUnload() {
  // The registry is emptied under its lock, and each client is then closed outside it, whatever
  // its owner thread.
  for (const auto& client : ClientRegistry::Instance().RemoveAll()) client->CloseForUnload();
}

// This reflects only handles not yet closed. A client whose teardown is deferred no longer counts.
bool AnyClientOpen() { return !ClientRegistry::Instance().Empty(); }

namespace {
std::atomic<bool> g_process_exiting{false};
}  // namespace

// The flag is only ever set. From then on, FinalCall destructors skip their drop call.
void NoteProcessExit() { g_process_exiting = true; }

bool ProcessExiting() { return g_process_exiting.load(); }

}  // namespace kelvo_c
