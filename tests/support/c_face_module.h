#pragma once

// The C face of a loaded library module (kelvo_sdk.dll, kelvo_client.dll or
// a copy), reached by name through GetProcAddress as a C host would, and a
// client opened through it with its key-code handshake done. Windows only.

#include <windows.h>

#include <cstdint>
#include <string>

#include "kelvo_sdk/kelvo_c.h"

namespace kelvo_test {

// The folder of the running test executable, with its trailing separator.
std::wstring ExecutableFolder();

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

}  // namespace kelvo_test
