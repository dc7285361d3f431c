// The C face as loaded modules meet it under Wine: two copies of the
// channel code in one process (two libraries built from it), and a library
// unloaded while a host still has a client open with a request pending.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kelvo_sdk/kelvo_c.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"
#include "quorvin_standin/host_control.h"

namespace {

using std::chrono::milliseconds;

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// The C face of one loaded module, reached by name as a C host would.
class CFace {
 public:
  explicit CFace(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
    if (module_ == nullptr) return;
    open = Get<decltype(&kelvo_client_open)>("kelvo_client_open");
    request_key_code = Get<decltype(&kelvo_client_request_key_code)>("kelvo_client_request_key_code");
    set_session_key = Get<decltype(&kelvo_client_set_session_key)>("kelvo_client_set_session_key");
    select_contacts = Get<decltype(&kelvo_client_select_contacts)>("kelvo_client_select_contacts");
    close = Get<decltype(&kelvo_client_close)>("kelvo_client_close");
    can_unload_now = Get<HRESULT(WINAPI*)()>("DllCanUnloadNow");
  }
  ~CFace() { Unload(); }
  CFace(const CFace&) = delete;
  CFace& operator=(const CFace&) = delete;

  bool loaded() const { return module_ != nullptr && open && request_key_code && select_contacts && close; }
  HMODULE module() const { return module_; }
  void Unload() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }

  decltype(&kelvo_client_open) open = nullptr;
  decltype(&kelvo_client_request_key_code) request_key_code = nullptr;
  decltype(&kelvo_client_set_session_key) set_session_key = nullptr;
  decltype(&kelvo_client_select_contacts) select_contacts = nullptr;
  decltype(&kelvo_client_close) close = nullptr;
  HRESULT(WINAPI* can_unload_now)() = nullptr;

 private:
  template <typename F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  HMODULE module_;
};

struct Session {
  int key_codes = 0;
  std::int64_t error_code = -1;
  std::string key_code;
};

void KELVO_CALL OnKeyCode(void* user, const kelvo_key_code_event* event) {
  auto* session = static_cast<Session*>(user);
  ++session->key_codes;
  session->error_code = event->error_code;
  session->key_code = event->key_code;
}

struct Selection {
  int calls = 0;
  std::int64_t error_code = -1;
};

void KELVO_CALL OnContacts(void* user, const kelvo_contacts_result* result) {
  auto* selection = static_cast<Selection*>(user);
  ++selection->calls;
  selection->error_code = result->error_code;
}

// Opens a client through `face` and completes the key-code handshake.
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
  EXPECT_EQ(face.open(&config, &handlers, &client), KELVO_OK);
  if (client == nullptr) return nullptr;
  EXPECT_EQ(face.request_key_code(client), KELVO_OK);
  EXPECT_TRUE(messenger_sim::PumpUntil([&] { return session->key_codes > 0; }, milliseconds(5000)));
  EXPECT_EQ(session->error_code, 0);
  const std::string key = messenger_sim::AuthService::SessionKeyFor(session->key_code);
  EXPECT_EQ(face.set_session_key(client, key.c_str()), KELVO_OK);
  return client;
}

class CFaceModules : public ::testing::Test {
 protected:
  void SetUp() override {
    host_control::Reset();
    ASSERT_TRUE(simulator_.Start());
  }
  messenger_sim::Simulator simulator_;
};

TEST_F(CFaceModules, TwoCopiesOfTheChannelInOneProcessEachGetTheirWindowAndAnswers) {
  const std::wstring original = ExecutableFolder() + L"kelvo_sdk.dll";
  const std::wstring copy = ExecutableFolder() + L"kelvo_sdk_second_copy.dll";
  ASSERT_TRUE(CopyFileW(original.c_str(), copy.c_str(), FALSE));
  {
    CFace first(original);
    CFace second(copy);
    ASSERT_TRUE(first.loaded());
    ASSERT_TRUE(second.loaded());
    ASSERT_NE(first.module(), second.module());

    Session first_session, second_session;
    kelvo_client* first_client = OpenWithSession(first, &first_session);
    kelvo_client* second_client = OpenWithSession(second, &second_session);
    ASSERT_NE(first_client, nullptr);
    ASSERT_NE(second_client, nullptr);
    EXPECT_EQ(first_session.key_codes, 1);
    EXPECT_EQ(second_session.key_codes, 1);

    Selection first_selection, second_selection;
    ASSERT_EQ(first.select_contacts(first_client, &OnContacts, &first_selection), KELVO_OK);
    ASSERT_EQ(second.select_contacts(second_client, &OnContacts, &second_selection), KELVO_OK);
    ASSERT_TRUE(messenger_sim::PumpUntil(
        [&] { return first_selection.calls > 0 && second_selection.calls > 0; }, milliseconds(5000)));
    EXPECT_EQ(first_selection.calls, 1);
    EXPECT_EQ(second_selection.calls, 1);
    EXPECT_EQ(first_selection.error_code, 0);
    EXPECT_EQ(second_selection.error_code, 0);
    EXPECT_EQ(first.close(first_client), KELVO_OK);
    EXPECT_EQ(second.close(second_client), KELVO_OK);
  }
  DeleteFileW(copy.c_str());
}

TEST_F(CFaceModules, UnloadWithAClientOpenCancelsItsPendingCallbackAndLeavesNoWindow) {
  Selection pending;
  {
    CFace face(ExecutableFolder() + L"kelvo_sdk.dll");
    ASSERT_TRUE(face.loaded());
    ASSERT_NE(face.can_unload_now, nullptr);
    EXPECT_EQ(face.can_unload_now(), S_OK);
    Session session;
    kelvo_client* client = OpenWithSession(face, &session);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(face.can_unload_now(), S_FALSE) << "a client is open";

    ASSERT_TRUE(simulator_.Apply("on * no-answer", nullptr));
    ASSERT_EQ(face.select_contacts(client, &OnContacts, &pending), KELVO_OK);
    messenger_sim::PumpPending();
    ASSERT_EQ(pending.calls, 0);
    // The host unloads without closing.
  }
  EXPECT_EQ(GetModuleHandleW(L"kelvo_sdk.dll"), nullptr) << "the library must really be unloaded";
  EXPECT_EQ(pending.calls, 1);
  EXPECT_EQ(pending.error_code, KELVO_RESULT_CANCELLED);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"Norvane.Kelvo.IPC-APP", nullptr), nullptr);
  messenger_sim::PumpPending();  // nothing of the library's is left to run
  EXPECT_EQ(pending.calls, 1);
}

}  // namespace
