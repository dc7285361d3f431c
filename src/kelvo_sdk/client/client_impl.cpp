#include "kelvo_sdk/client/client_impl.h"

#include <utility>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/result_text.h"
#include "kelvo_sdk/support/guarded_call.h"
#include "kelvo_sdk/client/reply_parsers.h"
#include "kelvo_sdk/client/request_content.h"
#include "kelvo_sdk/client/unix_time.h"

namespace kvapi {
namespace {

using WeakClient = std::weak_ptr<ClientImpl>;

Status NoSessionKeyStatus() { return LibraryStatus(kStatusNoSessionKey); }

// A Resp record carrying the exchange's status in its 32-bit fields.
template <typename Resp>
Resp RespFromStatus(const Status& status) {
  Resp resp;
  resp.error_code = NarrowErrorCode(status.error_code);
  resp.error_message = status.error_message;
  return resp;
}

void OnContactsReply(const WeakClient& weak, const Status& status, const std::string& content,
                     const ClientImpl::ContactsCallback& callback) {
  const auto self = weak.lock();
  if (!self) return;  // the client went away while the messenger was answering
  std::vector<ContactNode> contacts;
  Status reported = status;
  if (status.error_code == 0 && !ParseSelectContactsReply(content, &contacts)) {
    // Nothing readable: still one answer, as for content that would not decrypt.
    contacts.clear();
    reported = LibraryStatus(kStatusBadContent);
  }
  if (callback) kelvo::GuardedCall([&] { callback(reported, contacts); });
}

// A reply that fills a Resp record: the record and, beside it, the exchange's
// status as it came, or 630001 for both when nothing in it is readable.
template <typename Resp>
void OnRecordReply(const WeakClient& weak, const Status& status, const std::string& content,
                   const std::function<void(const Status&, Resp&)>& callback,
                   bool (*parse)(const std::string&, Resp*)) {
  const auto self = weak.lock();
  if (!self) return;  // the client went away while the messenger was answering
  Status reported = status;
  auto resp = RespFromStatus<Resp>(status);
  if (status.error_code == 0 && !parse(content, &resp)) {
    reported = LibraryStatus(kStatusBadContent);
    resp = RespFromStatus<Resp>(reported);
  }
  if (callback) kelvo::GuardedCall([&] { callback(reported, resp); });
}

void OnPrivilegedContactReply(const WeakClient& weak, const Status& status, const std::string& content,
                              const ClientImpl::PrivilegedContactCallback& callback) {
  OnRecordReply(weak, status, content, callback, &ParseSelectPrivilegedContactReply);
}

void OnUserDialTicketReply(const WeakClient& weak, const Status& status, const std::string& content,
                           const ClientImpl::UserDialTicketCallback& callback) {
  OnRecordReply(weak, status, content, callback, &ParseSelectUserDialTicketReply);
}

}  // namespace

ClientImpl::ClientImpl(ClientDelegate* delegate) : ipc(std::make_shared<ClientIpc>()), delegate(delegate) {
  ipc->SetDelegate(this);
}

ClientImpl::~ClientImpl() {
  // The channel can outlive us for the rest of a dispatch it is running.
  ipc->SetDelegate(nullptr);
}

void ClientImpl::Init(const Config& new_config) {
  if (delegate == nullptr) return;
  config = new_config;
  ipc->SetAppId(config.appid);
  WeakClient weak = weak_from_this();
  RequestKeyCode([weak](Status status, const std::string& code) {
    if (auto self = weak.lock()) self->OnKeyCode(std::move(status), code);
  });
}

void ClientImpl::SetSessionKey(const std::string& session_key) { ipc->SetSessionKey(session_key); }

void ClientImpl::SetLaunchTimeout(std::uint32_t milliseconds) { ipc->SetLaunchTimeout(milliseconds); }

void ClientImpl::RequestKeyCode(const KeyCodeCompletion& completion) {
  WeakClient weak = weak_from_this();
  // Sent when the messenger runs; one step, so that a running messenger
  // costs no window lookup of its own.
  if (ipc->RequestIfPeerRunning(kCommandGetKeyCode, [this] { return BuildKeyCodeContent(config); },
                                [weak, completion](Status status, const std::string& content) {
                                  if (auto self = weak.lock()) self->OnKeyCodeReply(status, content, completion);
                                })) {
    return;
  }
  LaunchThenRetry(
      [weak, completion](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // Running again may launch again, which replaces this very handler.
        const KeyCodeCompletion held = completion;
        self->RequestKeyCode(held);
      },
      [completion](const Status& status) {
        if (completion) completion(status, std::string());
      });
}

void ClientImpl::OnKeyCodeReply(const Status& status, const std::string& content,
                                const KeyCodeCompletion& completion) {
  if (status.error_code != 0) {
    if (completion) completion(status, std::string());
    return;
  }
  KeyCodeReply reply;
  if (!ParseKeyCodeReply(content, &reply)) {
    if (completion) completion(LibraryStatus(kStatusBadContent), std::string());
    return;
  }
  keycode_expire_time = reply.expire_time;
  if (completion) completion(status, reply.code);
}

void ClientImpl::OnKeyCode(Status status, const std::string& code) {
  if (delegate == nullptr) return;
  delegate->FetchSession(code, status, MakeUserCheck());
}

ClientImpl::UserCheck ClientImpl::MakeUserCheck() {
  WeakClient weak = weak_from_this();
  return [weak](const std::string& open_userid) {
    auto self = weak.lock();
    return self != nullptr && open_userid == self->config.open_userid;
  };
}

void ClientImpl::OnSessionKeyDidUpdate() {
  if (delegate != nullptr) delegate->OnSessionKeyDidUpdate();
}

void ClientImpl::DetachDelegate(const ClientDelegate* owner) {
  if (delegate == owner) delegate = nullptr;
}

void ClientImpl::LaunchThenRetry(PushHandler retry, Abandon abandon) {
  WeakClient weak = weak_from_this();
  // The channel keeps one push handler: an operation still waiting for the
  // announcement loses its repeat to this one and is told so, after this
  // launch has settled (its callback may start yet another operation).
  Abandon replaced = std::exchange(launch_waiter, std::move(abandon));
  PushHandler on_announce = [weak, retry](const std::string& command) {
    // Running now: from here on the operation answers for itself.
    if (auto self = weak.lock()) self->launch_waiter = nullptr;
    retry(command);
  };
  // The messenger started but never said so: the waiting operation answers.
  auto on_deadline = [weak] {
    auto self = weak.lock();
    Abandon expired = self ? std::exchange(self->launch_waiter, nullptr) : nullptr;
    if (expired) expired(LibraryStatus(kStatusLaunchTimeout));
  };
  const std::shared_ptr<ClientIpc> channel = ipc;
  if (!channel->Launch(kCommandSchemaSelectContacts, std::move(on_announce), delegate, std::move(on_deadline))) {
    // Reported now, so never run later by a messenger started otherwise.
    channel->ClearPushHandler();
    auto self = weak.lock();
    Abandon failed = self ? std::exchange(self->launch_waiter, nullptr) : nullptr;
    if (failed) failed(LibraryStatus(kStatusLaunchFailed));
  }
  if (replaced) replaced(LibraryStatus(kStatusReplaced));
}

template <typename Input, typename Callback, typename BuildContent, typename OnReply>
void ClientImpl::SendOrLaunch(const char* command, const Input& input, const Callback& callback,
                              void (ClientImpl::*operation)(const Input&, const Callback&),
                              BuildContent build_content, OnReply on_reply) {
  WeakClient weak = weak_from_this();
  // Sent when the messenger runs (see RequestKeyCode).
  if (ipc->RequestIfPeerRunning(command, [&build_content, &input] { return build_content(input); },
                                [weak, callback, on_reply](Status status, const std::string& content) {
                                  on_reply(weak, status, content, callback);
                                })) {
    return;
  }
  LaunchThenRetry(
      [weak, input, callback, operation](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // Running again may launch again, which replaces this very handler.
        const Input held_input = input;
        const Callback held_callback = callback;
        ((*self).*operation)(held_input, held_callback);
      },
      [weak, callback, on_reply](const Status& status) { on_reply(weak, status, std::string(), callback); });
}

void ClientImpl::SelectContact(const Config& input, const ContactsCallback& callback) {
  if (!ipc->HasSessionKey()) {
    if (callback) kelvo::GuardedCall([&] { callback(NoSessionKeyStatus(), std::vector<ContactNode>()); });
    return;
  }
  // The content comes from the stored configuration; the argument only
  // travels with a retry.
  SendOrLaunch(
      kCommandSelectContacts, input, callback, &ClientImpl::SelectContact,
      [this](const Config&) { return BuildSelectContactsContent(config, CurrentUnixTime()); }, &OnContactsReply);
}

void ClientImpl::SelectPrivilegedContact(const KVKSelectPrivilegedContactReq& input,
                                         const PrivilegedContactCallback& callback) {
  if (!ipc->HasSessionKey()) {
    const Status status = NoSessionKeyStatus();
    auto resp = RespFromStatus<KVKSelectPrivilegedContactResp>(status);
    if (callback) kelvo::GuardedCall([&] { callback(status, resp); });
    return;
  }
  SendOrLaunch(
      kCommandSelectPrivilegedContacts, input, callback, &ClientImpl::SelectPrivilegedContact,
      [this](const KVKSelectPrivilegedContactReq& request) {
        return BuildSelectPrivilegedContactContent(config, request, CurrentUnixTime());
      },
      &OnPrivilegedContactReply);
}

void ClientImpl::SelectUserDialTicket(const KVKSelectUserDialTicketReq& input,
                                      const UserDialTicketCallback& callback) {
  if (!ipc->HasSessionKey()) {
    const Status status = NoSessionKeyStatus();
    auto resp = RespFromStatus<KVKSelectUserDialTicketResp>(status);
    if (callback) kelvo::GuardedCall([&] { callback(status, resp); });
    return;
  }
  SendOrLaunch(
      kCommandSelectUserDialTicket, input, callback, &ClientImpl::SelectUserDialTicket,
      [this](const KVKSelectUserDialTicketReq& request) {
        return BuildSelectUserDialTicketContent(config, request, CurrentUnixTime());
      },
      &OnUserDialTicketReply);
}

}  // namespace kvapi
