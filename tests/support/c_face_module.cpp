#include "support/c_face_module.h"

#include <gtest/gtest.h>

#include <chrono>

#include "messenger_sim/auth_service.h"
#include "messenger_sim/pump.h"

namespace kelvo_test {
namespace {

template <typename F>
F Get(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void KELVO_CALL OnKeyCode(void* user, const kelvo_key_code_event* event) {
  auto* session = static_cast<Session*>(user);
  ++session->key_codes;
  session->error_code = event->error_code;
  session->key_code = event->key_code;
}

}  // namespace

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

CFace::CFace(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
  if (module_ == nullptr) return;
  open_client = Get<decltype(&kelvo_client_open)>(module_, "kelvo_client_open");
  request_key_code = Get<decltype(&kelvo_client_request_key_code)>(module_, "kelvo_client_request_key_code");
  set_session_key = Get<decltype(&kelvo_client_set_session_key)>(module_, "kelvo_client_set_session_key");
  select_contacts = Get<decltype(&kelvo_client_select_contacts)>(module_, "kelvo_client_select_contacts");
  close_client = Get<decltype(&kelvo_client_close)>(module_, "kelvo_client_close");
  can_unload_now = Get<HRESULT(WINAPI*)()>(module_, "DllCanUnloadNow");
}

void CFace::Unload() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}

void KELVO_CALL OnContacts(void* user, const kelvo_contacts_result* result) {
  auto* selection = static_cast<Selection*>(user);
  ++selection->calls;
  selection->error_code = result->error_code;
}

kelvo_client* OpenWithSession(CFace& face, Session* session) {
  kelvo_config config{};
  config.size = sizeof config;
  config.app_id = "app-kv";
  config.open_user_id = "ou-alice";
  config.nonce = config.signature = config.state = "";
  kelvo_handlers handlers{};
  handlers.size = sizeof handlers;
  handlers.key_code = &OnKeyCode;
  handlers.user = session;
  kelvo_client* client = nullptr;
  EXPECT_EQ(face.open_client(&config, &handlers, &client), KELVO_OK);
  if (client == nullptr) return nullptr;
  EXPECT_EQ(face.request_key_code(client), KELVO_OK);
  EXPECT_TRUE(messenger_sim::PumpUntil([&] { return session->key_codes > 0; }, std::chrono::milliseconds(5000)));
  EXPECT_EQ(session->error_code, 0);
  const std::string key = messenger_sim::AuthService::SessionKeyFor(session->key_code);
  EXPECT_EQ(face.set_session_key(client, key.c_str()), KELVO_OK);
  return client;
}

}  // namespace kelvo_test
