#pragma once

// One client opened through the C face: the messenger client of its own,
// the host's handlers, and the identity the selections are made for.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "kelvo_sdk/client/client_impl.h"
#include "kelvo_sdk/kelvo_c.h"
#include "kelvo_sdk/kvapi/types.h"

namespace kelvo_c {

// The message a C host sees: the messenger's, or the words for a code of
// the library's own (which the client itself leaves without a message).
const char* MessageFor(std::int64_t code, const std::string& message);

class CClient : public kvapi::ClientDelegate, public std::enable_shared_from_this<CClient> {
 public:
  // Creates the messenger client, and so its window, on the calling thread.
  // KELVO_ERROR_NO_WINDOW when the window could not be made.
  static kelvo_status Open(const kvapi::Config& config, const kelvo_handlers& handlers,
                           std::uint32_t launch_timeout_ms, std::shared_ptr<CClient>* out);
  ~CClient() override;

  CClient(const CClient&) = delete;
  CClient& operator=(const CClient&) = delete;

  kvapi::ClientImpl& client() { return *client_; }
  const kvapi::Config& config() const { return config_; }
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_thread_; }

  // Marks one of the client's calls or callbacks as running. A close asked
  // for meanwhile is carried out when the outermost one ends, so that the
  // messenger client is never torn down under a frame of its own. (Not a
  // lifetime check: the C face must defer what the host asks, not notice
  // that it happened.)
  class ActiveScope {
   public:
    explicit ActiveScope(CClient& client) : client_(client) { ++client_.active_depth_; }
    ~ActiveScope() {
      if (--client_.active_depth_ == 0 && client_.close_requested_) client_.TearDown();
    }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

   private:
    CClient& client_;
  };

  // Closes now, or once the running call or callback returns. Every pending
  // result callback then gets its final call.
  void Close();
  // Closes from the thread that unloads the library. A client of another
  // thread loses its window procedure first (its window then closes on its
  // own thread); its pending callbacks get their final call here.
  void CloseForUnload();

  // KELVO_ERROR_NOT_READY until the first key code event.
  kelvo_status CheckUser(const std::string& open_user_id, bool* matches) const;

  // Runs `call` (which calls the host) as one of this client's callbacks.
  template <typename Call>
  void Deliver(Call&& call) {
    const std::shared_ptr<CClient> self = weak_from_this().lock();
    if (!self) return;  // still being made or already gone: nothing to tell
    ActiveScope active(*this);
    call();
  }

  // kvapi::ClientDelegate.
  void SendHttpRequest(const kvapi::HttpRequest& request,
                       const std::function<void(const kvapi::HttpResponse&)>& completion) override;
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnSessionKeyDidUpdate() override;
  void OnKelvoLaunch() override;

 private:
  CClient(const kvapi::Config& config, const kelvo_handlers& handlers);
  void TearDown();

  const kvapi::Config config_;
  const kelvo_handlers handlers_;
  const std::thread::id owner_thread_;
  int active_depth_ = 0;
  bool close_requested_ = false;
  std::function<bool(const std::string&)> user_check_;
  std::shared_ptr<kvapi::ClientImpl> client_;
};

}  // namespace kelvo_c
