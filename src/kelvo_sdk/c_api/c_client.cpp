#include "kelvo_sdk/c_api/c_client.h"

#include <utility>

#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/log/redact.h"

namespace kelvo_c {
namespace {

// The facade keeps the connection's renewal notice to itself; a client of
// the C face passes it on to the host's handler.
class RenewalReportingWrapper : public KVClinetWrapper {
 public:
  explicit RenewalReportingWrapper(std::function<void()> on_renewed) : on_renewed_(std::move(on_renewed)) {}

 private:
  void OnSessionKeyDidUpdate() override { on_renewed_(); }

  std::function<void()> on_renewed_;
};

}  // namespace

CClient::CClient(const kvapi::Config& config, const kelvo_handlers& handlers)
    : config_(config), handlers_(handlers), owner_thread_(std::this_thread::get_id()) {}

std::shared_ptr<CClient> CClient::Open(const kvapi::Config& config, const kelvo_handlers& handlers) {
  std::shared_ptr<CClient> client(new CClient(config, handlers));
  std::weak_ptr<CClient> weak = client;
  client->wrapper_ = std::make_shared<RenewalReportingWrapper>([weak] {
    if (auto self = weak.lock()) self->OnSessionKeyRenewed();
  });
  client->wrapper_->AddObserver(client.get());
  return client;
}

CClient::~CClient() {
  if (wrapper_) wrapper_->RemoveObserver(this);
}

kelvo_status CClient::CheckUser(const std::string& open_user_id, bool* matches) const {
  if (!user_check_) return KELVO_ERROR_NOT_READY;
  *matches = user_check_(open_user_id);
  return KELVO_OK;
}

void CClient::FetchSession(const std::string& code, const kvapi::Status& status,
                           const std::function<bool(const std::string&)>& check) {
  user_check_ = check;
  KV_LOG(6, "kelvo_handlers::key_code") << "error_code " << status.error_code << ", key code " << RedactSecret(code);
  const kelvo_key_code_event event{status.error_code, status.error_message.c_str(), code.c_str()};
  auto self = shared_from_this();  // the host's handler must not end us mid-call
  Deliver([&] { CallHost([&] { handlers_.key_code(handlers_.user, &event); }); });
}

void CClient::OnKelvoLaunch() {
  KV_LOG(6, "kelvo_handlers::messenger_launched") << "the request goes out again when the messenger announces itself";
  if (handlers_.messenger_launched == nullptr) return;
  auto self = shared_from_this();
  Deliver([&] { CallHost([&] { handlers_.messenger_launched(handlers_.user); }); });
}

void CClient::OnSessionKeyRenewed() {
  if (handlers_.session_key_renewed == nullptr) return;
  auto self = shared_from_this();
  Deliver([&] { CallHost([&] { handlers_.session_key_renewed(handlers_.user); }); });
}

}  // namespace kelvo_c
