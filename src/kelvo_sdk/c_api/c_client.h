#pragma once

// One client opened through the C face: the messenger client facade of its
// own, the host's handlers, and the identity the selections are made for.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/kv_client_wrapper.h"

namespace kelvo_c {

class CClient : public KVClinetWrapperEvent, public std::enable_shared_from_this<CClient> {
 public:
  // Creates the facade, and so its window, on the calling thread.
  static std::shared_ptr<CClient> Open(const kvapi::Config& config, const kelvo_handlers& handlers);
  ~CClient() override;

  CClient(const CClient&) = delete;
  CClient& operator=(const CClient&) = delete;

  KVClinetWrapper& wrapper() { return *wrapper_; }
  const kvapi::Config& config() const { return config_; }
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_thread_; }
  // A call or callback of this client is on the stack: closing now would
  // destroy the facade under it.
  bool Active() const { return active_depth_ > 0; }

  // Marks the client active for its lifetime.
  class ActiveScope {
   public:
    explicit ActiveScope(CClient& client) : client_(client) { ++client_.active_depth_; }
    ~ActiveScope() { --client_.active_depth_; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

   private:
    CClient& client_;
  };

  // KELVO_ERROR_NOT_READY until the first key code event.
  kelvo_status CheckUser(const std::string& open_user_id, bool* matches) const;

  // Runs `call` as one of this client's callbacks: close is refused meanwhile.
  template <typename Call>
  void Deliver(Call call) {
    ActiveScope active(*this);
    try {
      call();
    } catch (...) {
    }
  }

  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnKelvoLaunch() override;
  void OnSessionKeyRenewed();

 private:
  CClient(const kvapi::Config& config, const kelvo_handlers& handlers);

  const kvapi::Config config_;
  const kelvo_handlers handlers_;
  const std::thread::id owner_thread_;
  int active_depth_ = 0;
  std::function<bool(const std::string&)> user_check_;
  // Last, so it goes first: no notification reaches a half-destroyed client.
  std::shared_ptr<KVClinetWrapper> wrapper_;
};

}  // namespace kelvo_c
