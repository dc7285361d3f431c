#pragma once

// The messenger API client as the host sees it: the facade KVClinetWrapper,
// its observer interface KVClinetWrapperEvent and the factory function.
// Every operation reports through its callback, possibly before it returns;
// all of it runs on the thread that created the client and pumps its
// window messages.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_export.h"
#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {
class Client;
}  // namespace kvapi

// Implemented by the host to hear about the session handshake and launches.
class KELVO_SDK_API KVClinetWrapperEvent {
 public:
  KVClinetWrapperEvent();
  KVClinetWrapperEvent(const KVClinetWrapperEvent& other);
  KVClinetWrapperEvent& operator=(const KVClinetWrapperEvent& other);
  virtual ~KVClinetWrapperEvent();

  // The messenger's key code (empty on failure), the status of that exchange
  // and a check that tells whether a user id is the configured one.
  virtual void FetchSession(const std::string& code, const kvapi::Status& status,
                            const std::function<bool(const std::string&)>& check) = 0;
  // The client has just started the messenger through its URL scheme.
  virtual void OnKelvoLaunch() = 0;
};

class KELVO_SDK_API KVClinetWrapper : public kvapi::ClientDelegate {
 public:
  // The process-wide instance, created on the first call. The first call
  // must come from the thread that will pump the client's messages.
  static std::shared_ptr<KVClinetWrapper> SharedInstance();

  // Creates the client (and its message-only window) with this wrapper as
  // its delegate for the client's whole life.
  KVClinetWrapper();
  // A copy shares the client; notifications still go to the observers of
  // the wrapper that created the client.
  KVClinetWrapper(const KVClinetWrapper& other);
  KVClinetWrapper& operator=(const KVClinetWrapper& other);
  virtual ~KVClinetWrapper();

  // Observers are not owned. A pointer added twice is notified twice.
  void AddObserver(KVClinetWrapperEvent* observer);
  // Removes every occurrence of the pointer.
  void RemoveObserver(KVClinetWrapperEvent* observer);

  void Init(const kvapi::Config& config);
  void SetSessionKey(const std::string& session_key);
  void SelectContact(const kvapi::Config& config,
                     const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>& callback);
  void KVKSelectPrivilegedContact(const kvapi::KVKSelectPrivilegedContactReq& request,
                                  const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>& callback);
  void KVKSelectUserDialTicketReq(const kvapi::KVKSelectUserDialTicketReq& request,
                                  const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>& callback);

 private:
  void SendHttpRequest(const kvapi::HttpRequest& request,
                       const std::function<void(const kvapi::HttpResponse&)>& completion) override;
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnSessionKeyDidUpdate() override;
  void OnKelvoLaunch() override;

  std::shared_ptr<kvapi::Client> client;
  std::vector<KVClinetWrapperEvent*> observers;
};

// Returns KVClinetWrapper::SharedInstance().
KELVO_SDK_API std::shared_ptr<KVClinetWrapper> GetClientWrapperInstance();
