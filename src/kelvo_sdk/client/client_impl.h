#pragma once

// The working half of the messenger client: builds each request's content,
// gates it on the session key, launches the messenger when it is not
// running (and runs the operation again when it announces itself), and
// turns the replies into the records the callbacks receive. A launch is
// repeated once, on the messenger's first announcement; one that brings no
// announcement before the launch deadline ends the waiting operation.
//
// Single-threaded, on the thread that created it. Every continuation holds
// only a weak reference and does nothing once the client is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

class ClientImpl : public ClientIpc::Delegate, public std::enable_shared_from_this<ClientImpl> {
 public:
  using ContactsCallback = std::function<void(Status, const std::vector<ContactNode>&)>;
  using PrivilegedContactCallback = std::function<void(KVKSelectPrivilegedContactResp&)>;
  using UserDialTicketCallback = std::function<void(KVKSelectUserDialTicketResp&)>;
  using KeyCodeCompletion = std::function<void(Status, const std::string&)>;
  using UserCheck = std::function<bool(const std::string&)>;

  // Creates the channel and its message-only window on the calling thread.
  explicit ClientImpl(ClientDelegate* delegate);
  ~ClientImpl() override;
  ClientImpl(const ClientImpl&) = delete;
  ClientImpl& operator=(const ClientImpl&) = delete;

  // Stores the identity, hands its appid to the channel and asks for a key
  // code; the outcome reaches the delegate's FetchSession.
  void Init(const Config& config);
  // Any string; an empty one closes the session gate again.
  void SetSessionKey(const std::string& session_key);
  // How long a launched messenger has to announce itself (0: the default).
  void SetLaunchTimeout(std::uint32_t milliseconds);

  // `config` is only carried into a retry after a launch: the content is
  // always built from the identity stored by Init.
  void SelectContact(const Config& config, const ContactsCallback& callback);
  void SelectPrivilegedContact(const KVKSelectPrivilegedContactReq& request,
                               const PrivilegedContactCallback& callback);
  void SelectUserDialTicket(const KVKSelectUserDialTicketReq& request, const UserDialTicketCallback& callback);

  // Sends "GET_KEYCODE" (no session gate); `completion` gets the status and
  // the code, or an empty code on failure.
  void RequestKeyCode(const KeyCodeCompletion& completion);
  // Init's completion: hands the code to the delegate with a user check.
  void OnKeyCode(Status status, const std::string& code);

  // ClientIpc::Delegate.
  void OnSessionKeyDidUpdate() override;

  // Stops every later notice to `owner`, if it is this client's delegate;
  // for an owner that goes away while copies of it keep the client.
  void DetachDelegate(const ClientDelegate* owner);
  bool HasDelegate(const ClientDelegate* owner) const { return owner != nullptr && delegate == owner; }

  const Config& GetConfig() const { return config; }
  std::int32_t GetKeyCodeExpireTime() const { return keycode_expire_time; }
  const std::shared_ptr<ClientIpc>& GetIpc() const { return ipc; }

 private:
  // Reports an operation that ends without an answer from the messenger.
  using Abandon = std::function<void(const Status&)>;

  // Launches the messenger and runs `retry` when it first announces itself.
  // The operation hears through `abandon` instead, once, when the launch
  // fails, no announcement comes before the deadline, or a later operation
  // takes the repeat over before the announcement.
  void LaunchThenRetry(PushHandler retry, Abandon abandon);
  // What every selection does past its session gate: with the messenger up,
  // send the content and route the reply; without it, launch it and run
  // `operation` again with the same input once it announces itself.
  template <typename Input, typename Callback, typename BuildContent, typename OnReply>
  void SendOrLaunch(const char* command, const Input& input, const Callback& callback,
                    void (ClientImpl::*operation)(const Input&, const Callback&), BuildContent build_content,
                    OnReply on_reply);
  void OnKeyCodeReply(const Status& status, const std::string& content, const KeyCodeCompletion& completion);
  // True when the user id is the configured one, byte for byte.
  UserCheck MakeUserCheck();

  std::shared_ptr<ClientIpc> ipc;
  ClientDelegate* delegate;
  Config config;
  std::int32_t keycode_expire_time = 0;
  // The operation waiting for the launched messenger to announce itself.
  Abandon launch_waiter;
};

}  // namespace kvapi
