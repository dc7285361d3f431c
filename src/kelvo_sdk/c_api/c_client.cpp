#include "kelvo_sdk/c_api/c_client.h"

#include <utility>

#include "kelvo_sdk/c_api/c_entry.h"
#include "kelvo_sdk/log/redact.h"

namespace kelvo_c {

const char* MessageFor(std::int64_t code, const std::string& message) {
  return message.empty() && code != 0 ? kelvo_result_text(code) : message.c_str();
}

CClient::CClient(const kvapi::Config& config, const kelvo_handlers& handlers)
    : config_(config), handlers_(handlers), owner_thread_(std::this_thread::get_id()) {}

kelvo_status CClient::Open(const kvapi::Config& config, const kelvo_handlers& handlers,
                           std::uint32_t launch_timeout_ms, std::shared_ptr<CClient>* out) {
  std::shared_ptr<CClient> client(new CClient(config, handlers));
  client->client_ = std::make_shared<kvapi::ClientImpl>(client.get());
  // Without its window the client could ask but never hear an answer.
  if (!client->client_->GetIpc()->HasWindow()) return KELVO_ERROR_NO_WINDOW;
  client->client_->SetLaunchTimeout(launch_timeout_ms);
  *out = std::move(client);
  return KELVO_OK;
}

CClient::~CClient() { TearDown(); }

void CClient::Close() {
  close_requested_ = true;
  if (active_depth_ == 0) TearDown();
}

void CClient::CloseForUnload() {
  if (!OnOwnerThread() && client_) client_->GetIpc()->AbandonWindow();
  close_requested_ = true;
  TearDown();
}

void CClient::TearDown() {
  std::shared_ptr<kvapi::ClientImpl> client = std::move(client_);
  if (!client) return;
  client->DetachDelegate(this);
  // The last owner: the channel goes with its window, and with it every
  // pending callback, each making its final call.
  client.reset();
}

kelvo_status CClient::CheckUser(const std::string& open_user_id, bool* matches) const {
  if (!user_check_) return KELVO_ERROR_NOT_READY;
  *matches = user_check_(open_user_id);
  return KELVO_OK;
}

void CClient::SendHttpRequest(const kvapi::HttpRequest&, const std::function<void(const kvapi::HttpResponse&)>&) {
  // Nothing in this system performs HTTP for the client.
}

void CClient::FetchSession(const std::string& code, const kvapi::Status& status,
                           const std::function<bool(const std::string&)>& check) {
  user_check_ = check;
  KV_LOG(6, "kelvo_handlers::key_code") << "error_code " << status.error_code << ", key code " << RedactSecret(code);
  const std::int32_t expire_time = status.error_code == 0 && client_ ? client_->GetKeyCodeExpireTime() : 0;
  const kelvo_key_code_event event{status.error_code, MessageFor(status.error_code, status.error_message),
                                   code.c_str(), expire_time};
  Deliver([&] { CallHost([&] { handlers_.key_code(handlers_.user, &event); }); });
}

void CClient::OnSessionKeyDidUpdate() {
  // The channel installed a renewed key itself; the C face has nothing to add.
}

void CClient::OnKelvoLaunch() {
  KV_LOG(6, "kelvo_handlers::messenger_launched") << "the request goes out again when the messenger announces itself";
  if (handlers_.messenger_launched == nullptr) return;
  Deliver([&] { CallHost([&] { handlers_.messenger_launched(handlers_.user); }); });
}

}  // namespace kelvo_c
