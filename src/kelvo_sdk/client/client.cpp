/*
 * Forwards each call of the public client to the one ClientImpl it holds through a shared pointer,
 * which lets that half's continuations hold it only weakly. The two record selections go through
 * RecordOnly, which drops the status ClientImpl reports beside each record, because the facade's
 * callbacks take the record alone.
 */
#include "kelvo_sdk/client/client.h"

#include "kelvo_sdk/client/client_impl.h"

namespace kvapi {
namespace {

// The facade's callbacks take the Resp record alone; an empty one stays empty.
template <typename Resp>
std::function<void(const Status&, Resp&)> RecordOnly(const std::function<void(Resp&)>& callback) {
  // An empty callback becomes an empty function, so ClientImpl's `if (callback)` checks still skip
  // the call instead of running a wrapper around nothing.
  if (!callback) return nullptr;
  return [callback](const Status&, Resp& resp) { callback(resp); };
}

}  // namespace

// ClientImpl uses weak_from_this for every continuation, so it has to be created through
// make_shared; otherwise those weak references would never lock.
Client::Client(ClientDelegate* delegate) : impl(std::make_shared<ClientImpl>(delegate)) {}

Client::~Client() = default;

void Client::Init(const Config& config) { impl->Init(config); }

void Client::SetSessionKey(const std::string& session_key) { impl->SetSessionKey(session_key); }

void Client::SelectContact(const Config& config,
                           const std::function<void(Status, const std::vector<ContactNode>&)>& callback) {
  impl->SelectContact(config, callback);
}

void Client::KVKSelectPrivilegedContact(const KVKSelectPrivilegedContactReq& request,
                                        const std::function<void(KVKSelectPrivilegedContactResp&)>& callback) {
  impl->SelectPrivilegedContact(request, RecordOnly(callback));
}

void Client::KVKSelectUserDialTicketReq(const kvapi::KVKSelectUserDialTicketReq& request,
                                        const std::function<void(KVKSelectUserDialTicketResp&)>& callback) {
  impl->SelectUserDialTicket(request, RecordOnly(callback));
}

void Client::DetachDelegate(const ClientDelegate* delegate) { impl->DetachDelegate(delegate); }

bool Client::HasDelegate(const ClientDelegate* delegate) const { return impl->HasDelegate(delegate); }

}  // namespace kvapi
