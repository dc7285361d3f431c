#include "kelvo_sdk/kv_client_wrapper.h"

#include <algorithm>
#include <vector>

#include "kelvo_sdk/client/client.h"
#include "kelvo_sdk/support/guarded_call.h"

namespace {

// Calls `notify` on each observer registered when the round starts, in
// insertion order: one added during the round waits for the next, one
// removed during the round is skipped. An observer may drop the last
// reference to the wrapper that notifies it: the round holds the client
// only weakly and stops once the client is gone or no longer has this
// wrapper as its delegate (a wrapper detaches itself when it goes).
template <typename Notify>
void NotifyObservers(const KVClinetWrapper* wrapper, const std::shared_ptr<kvapi::Client>& client,
                     const std::vector<KVClinetWrapperEvent*>& observers, Notify notify) {
  const std::weak_ptr<kvapi::Client> weak_client = client;
  const std::vector<KVClinetWrapperEvent*> snapshot = observers;
  for (KVClinetWrapperEvent* observer : snapshot) {
    const auto live_client = weak_client.lock();
    // A wrapper is a value a host may hold anywhere (no shared owner, so no
    // weak reference to it): the client's delegate tells whether it still lives.
    if (!live_client || !live_client->HasDelegate(wrapper)) return;
    if (std::find(observers.begin(), observers.end(), observer) == observers.end()) continue;
    // An observer's failure stays with it; the others are still told.
    kelvo::GuardedCall([&] { notify(observer); });
  }
}

}  // namespace

KVClinetWrapperEvent::KVClinetWrapperEvent() = default;
KVClinetWrapperEvent::KVClinetWrapperEvent(const KVClinetWrapperEvent&) = default;
KVClinetWrapperEvent& KVClinetWrapperEvent::operator=(const KVClinetWrapperEvent&) = default;
KVClinetWrapperEvent::~KVClinetWrapperEvent() = default;

namespace {

// The library's own reference to the process-wide wrapper.
std::shared_ptr<KVClinetWrapper>& SharedInstanceSlot() {
  static std::shared_ptr<KVClinetWrapper> instance;
  return instance;
}

}  // namespace

std::shared_ptr<KVClinetWrapper> KVClinetWrapper::SharedInstance() {
  auto& instance = SharedInstanceSlot();
  if (!instance) instance = std::make_shared<KVClinetWrapper>();
  return instance;
}

namespace kvapi {

void ReleaseSharedWrapper() { SharedInstanceSlot().reset(); }

}  // namespace kvapi

KVClinetWrapper::KVClinetWrapper() : client(std::make_shared<kvapi::Client>(this)) {}

KVClinetWrapper::KVClinetWrapper(const KVClinetWrapper& other) = default;

KVClinetWrapper& KVClinetWrapper::operator=(const KVClinetWrapper& other) {
  if (this == &other) return *this;
  // A client this wrapper created may live on in copies; it must not call
  // back into this wrapper once it no longer holds it.
  if (client && client != other.client) client->DetachDelegate(this);
  client = other.client;
  observers = other.observers;
  return *this;
}

KVClinetWrapper::~KVClinetWrapper() {
  if (client) client->DetachDelegate(this);
}

void KVClinetWrapper::AddObserver(KVClinetWrapperEvent* observer) { observers.push_back(observer); }

void KVClinetWrapper::RemoveObserver(KVClinetWrapperEvent* observer) {
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void KVClinetWrapper::Init(const kvapi::Config& config) { client->Init(config); }

void KVClinetWrapper::SetSessionKey(const std::string& session_key) { client->SetSessionKey(session_key); }

void KVClinetWrapper::SelectContact(
    const kvapi::Config& config,
    const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback) {
  client->SelectContact(config, callback);
}

void KVClinetWrapper::KVKSelectPrivilegedContact(
    const kvapi::KVKSelectPrivilegedContactReq& request,
    const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback) {
  client->KVKSelectPrivilegedContact(request, callback);
}

void KVClinetWrapper::KVKSelectUserDialTicketReq(
    const kvapi::KVKSelectUserDialTicketReq& request,
    const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback) {
  client->KVKSelectUserDialTicketReq(request, callback);
}

void KVClinetWrapper::SendHttpRequest(const kvapi::HttpRequest&,
                                      const std::function<void(const kvapi::HttpResponse&)>&) {
  // Nothing in this system performs HTTP for the client.
}

void KVClinetWrapper::FetchSession(const std::string& code, const kvapi::Status& status,
                                   const std::function<bool(const std::string&)>& check) {
  NotifyObservers(this, client, observers, [&](KVClinetWrapperEvent* observer) {
    observer->FetchSession(code, status, check);
  });
}

void KVClinetWrapper::OnSessionKeyDidUpdate() {
  // The channel has installed the renewed key; there is nothing to pass on.
}

void KVClinetWrapper::OnKelvoLaunch() {
  NotifyObservers(this, client, observers, [](KVClinetWrapperEvent* observer) { observer->OnKelvoLaunch(); });
}

std::shared_ptr<KVClinetWrapper> GetClientWrapperInstance() { return KVClinetWrapper::SharedInstance(); }
