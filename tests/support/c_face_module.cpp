/*
 * Loads a module with the C interface, fetches its entry points by name, and drives clients
 * through them against the messenger simulator. OpenWithSession opens a client with fixed
 * settings, asks for a key code, pumps messages until OnKeyCode records it in the Session, and
 * gives the client the session key derived from that code. The two Expect helpers build on it: one
 * runs a handshake and a contact selection through each of two modules, the other leaves a
 * selection pending and destroys the CFace to check that unloading answers it.
 */
#include "support/c_face_module.h"

#include <gtest/gtest.h>

#include <chrono>

#include "messenger_sim/auth_service.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/simulator.h"

namespace kelvo_test {
namespace {

// GetProcAddress returns a FARPROC; going through void* converts it to the requested function
// pointer type, and a missing export gives null.
template <typename F>
F Get(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Records one key-code answer in the Session passed as user data; its error starts at -1, so an
// unanswered session never looks like success.
void KELVO_CALL OnKeyCode(void* user, const kelvo_key_code_event* event) {
  auto* session = static_cast<Session*>(user);
  ++session->key_codes;
  session->error_code = event->error_code;
  session->key_code = event->key_code;
}

}  // namespace

// If the library fails to load, every entry point stays null and loaded() is false.
CFace::CFace(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
  if (module_ == nullptr) return;
  open_client = Get<decltype(&kelvo_client_open)>(module_, "kelvo_client_open");
  request_key_code = Get<decltype(&kelvo_client_request_key_code)>(module_, "kelvo_client_request_key_code");
  set_session_key = Get<decltype(&kelvo_client_set_session_key)>(module_, "kelvo_client_set_session_key");
  select_contacts = Get<decltype(&kelvo_client_select_contacts)>(module_, "kelvo_client_select_contacts");
  close_client = Get<decltype(&kelvo_client_close)>(module_, "kelvo_client_close");
  // Looked up on every module, but loaded() requires neither this nor set_session_key.
  can_unload_now = Get<HRESULT(WINAPI*)()>(module_, "DllCanUnloadNow");
}

void CFace::Unload() {
  // Clearing the handle makes a second Unload, such as the destructor's after an explicit call, do
  // nothing.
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
  // Nonce, signature and state are passed as empty strings rather than null.
  config.nonce = config.signature = config.state = "";
  kelvo_handlers handlers{};
  handlers.size = sizeof handlers;
  handlers.key_code = &OnKeyCode;
  handlers.user = session;
  kelvo_client* client = nullptr;
  EXPECT_EQ(face.open_client(&config, &handlers, &client), KELVO_OK);
  // Without a client the handshake cannot go on; the failed check above already reports why.
  if (client == nullptr) return nullptr;
  EXPECT_EQ(face.request_key_code(client), KELVO_OK);
  // The key code arrives through OnKeyCode only while messages are pumped, so this pumps for up to
  // five seconds until it has.
  EXPECT_TRUE(messenger_sim::PumpUntil([&] { return session->key_codes > 0; }, std::chrono::milliseconds(5000)));
  EXPECT_EQ(session->error_code, 0);
  // Derives the session key from the received code the way the simulator's auth service does,
  // completing the handshake.
  const std::string key = messenger_sim::AuthService::SessionKeyFor(session->key_code);
  EXPECT_EQ(face.set_session_key(client, key.c_str()), KELVO_OK);
  return client;
}

void ExpectEachModuleServesItsOwnClient(CFace& first, CFace& second) {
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
  // Both selections are pumped together, so either module's answer may arrive first.
  ASSERT_TRUE(messenger_sim::PumpUntil([&] { return first_selection.calls > 0 && second_selection.calls > 0; },
                                       std::chrono::milliseconds(5000)));
  EXPECT_EQ(first_selection.calls, 1);
  EXPECT_EQ(second_selection.calls, 1);
  EXPECT_EQ(first_selection.error_code, 0);
  EXPECT_EQ(second_selection.error_code, 0);
  EXPECT_EQ(first.close_client(first_client), KELVO_OK);
  EXPECT_EQ(second.close_client(second_client), KELVO_OK);
}

void ExpectUnloadCancelsAPendingSelection(const std::wstring& path, messenger_sim::Simulator* simulator,
                                          const std::function<void(CFace&)>& before_open,
                                          const std::function<void(CFace&)>& while_open) {
  // Keeps only the file name, everything after the last slash or backslash; with neither, npos + 1
  // is 0 and the whole path is kept.
  const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  Selection pending;
  {
    CFace face(path);
    ASSERT_TRUE(face.loaded());
    before_open(face);
    Session session;
    kelvo_client* client = OpenWithSession(face, &session);
    ASSERT_NE(client, nullptr);
    while_open(face);
    // Makes the simulator leave the selection unanswered, so it is still pending when the module
    // goes.
    ASSERT_TRUE(simulator->Apply("on * no-answer", nullptr));
    ASSERT_EQ(face.select_contacts(client, &OnContacts, &pending), KELVO_OK);
    messenger_sim::PumpPending();
    // Pumping delivered nothing, so the selection really is pending.
    ASSERT_EQ(pending.calls, 0);
    // The host unloads without closing.
  }
  // Leaving the block destroyed face and freed the library; the selection must have been cancelled
  // during that.
  EXPECT_EQ(GetModuleHandleW(name.c_str()), nullptr) << "the library must really be unloaded";
  EXPECT_EQ(pending.calls, 1);
  EXPECT_EQ(pending.error_code, KELVO_RESULT_CANCELLED);
  // No channel window of the library remains under HWND_MESSAGE.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"Norvane.Kelvo.IPC-APP", nullptr), nullptr);
  messenger_sim::PumpPending();  // nothing of the library's is left to run
  EXPECT_EQ(pending.calls, 1);
}

}  // namespace kelvo_test
