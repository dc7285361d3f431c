#pragma once

// The messenger client behind KVClinetWrapper: a thin owner of ClientImpl.
// Always made with std::make_shared.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

class ClientImpl;

class Client {
 public:
  // Creates the working half and its channel window on the calling thread.
  explicit Client(ClientDelegate* delegate);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void Init(const Config& config);
  void SetSessionKey(const std::string& session_key);
  void SelectContact(const Config& config,
                     const std::function<void(Status, const std::vector<ContactNode>&)>& callback);
  void KVKSelectPrivilegedContact(const KVKSelectPrivilegedContactReq& request,
                                  const std::function<void(KVKSelectPrivilegedContactResp&)>& callback);
  void KVKSelectUserDialTicketReq(const kvapi::KVKSelectUserDialTicketReq& request,
                                  const std::function<void(KVKSelectUserDialTicketResp&)>& callback);

  // Called by a delegate that is going away while the client may live on.
  void DetachDelegate(const ClientDelegate* delegate);
  // Whether `delegate` still receives this client's notices.
  bool HasDelegate(const ClientDelegate* delegate) const;

  std::shared_ptr<ClientImpl> impl;
};

}  // namespace kvapi
