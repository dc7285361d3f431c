#pragma once

// The C face of a loaded library module (kelvo_sdk.dll, kelvo_client.dll or
// a copy), reached by name through GetProcAddress as a C host would, and a
// client opened through it with its key-code handshake done. Windows only.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "kelvo_sdk/kelvo_c.h"
#include "support/module_loading_win.h"

namespace messenger_sim {
class Simulator;
}  // namespace messenger_sim

namespace kelvo_test {

using module_loading::ExecutableFolder;

class CFace {
 public:
  explicit CFace(const std::wstring& path);
  ~CFace() { Unload(); }
  CFace(const CFace&) = delete;
  CFace& operator=(const CFace&) = delete;

  bool loaded() const { return module_ != nullptr && open_client && request_key_code && select_contacts && close_client; }
  HMODULE module() const { return module_; }
  void Unload();

  decltype(&kelvo_client_open) open_client = nullptr;
  decltype(&kelvo_client_request_key_code) request_key_code = nullptr;
  decltype(&kelvo_client_set_session_key) set_session_key = nullptr;
  decltype(&kelvo_client_select_contacts) select_contacts = nullptr;
  decltype(&kelvo_client_close) close_client = nullptr;
  // kelvo_sdk.dll only (a COM module); null elsewhere.
  HRESULT(WINAPI* can_unload_now)() = nullptr;

 private:
  HMODULE module_;
};

struct Session {
  int key_codes = 0;
  std::int64_t error_code = -1;
  std::string key_code;
};

struct Selection {
  int calls = 0;
  std::int64_t error_code = -1;
};

void KELVO_CALL OnContacts(void* user, const kelvo_contacts_result* result);

// Opens a client through `face` and completes the key-code handshake with
// the simulator's session key; null (with the failure reported) otherwise.
kelvo_client* OpenWithSession(CFace& face, Session* session);

// Two loaded modules in one process, each serving a client of its own: a
// handshake and a contact selection through each, each answered once, then
// both clients closed.
void ExpectEachModuleServesItsOwnClient(CFace& first, CFace& second);

// Loads the module at `path`, opens a client, starts a contact selection
// that `simulator` leaves unanswered, and unloads the module without
// closing the client. `before_open` and `while_open` run on the loaded
// module, before the client opens and while it is open. Then the module
// must be gone, the selection answered exactly once with
// KELVO_RESULT_CANCELLED, and no channel window of ours left.
void ExpectUnloadCancelsAPendingSelection(const std::wstring& path, messenger_sim::Simulator* simulator,
                                          const std::function<void(CFace&)>& before_open,
                                          const std::function<void(CFace&)>& while_open);

}  // namespace kelvo_test
