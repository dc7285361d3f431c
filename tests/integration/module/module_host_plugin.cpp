// A host component built against kelvo_sdk's import library, loaded and
// unloaded by the test with LoadLibrary/FreeLibrary: while it is loaded, so
// is kelvo_sdk.dll, and unloading it unloads the library.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_sdk.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "kelvo_sdk/kvlink_sdk.h"

#define PLUGIN_API extern "C" __declspec(dllexport)

namespace {

class KeyCodeObserver : public KVClinetWrapperEvent {
 public:
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>&) override {
    key_code = status.error_code == 0 ? code : std::string();
  }
  void OnKelvoLaunch() override {}

  std::string key_code;
};

std::shared_ptr<KVClinetWrapper> g_client;
KeyCodeObserver g_observer;
std::string g_key_code;
int g_last_session_code = -1;

}  // namespace

// Configures the client; the in-process messenger answers inside the call.
PLUGIN_API const char* PluginStartSession(const char* app_id, const char* open_userid) {
  g_client = GetClientWrapperInstance();
  g_client->AddObserver(&g_observer);
  kvapi::Config config;
  config.appid = app_id;
  config.open_userid = open_userid;
  g_observer.key_code.clear();
  g_client->Init(config);
  g_key_code = g_observer.key_code;
  return g_key_code.c_str();
}

PLUGIN_API void PluginSetSessionKey(const char* key) { g_client->SetSessionKey(key); }

// Number of contacts the messenger selected, or -1 without an answer.
PLUGIN_API int PluginSelectContacts() {
  int selected = -1;
  g_client->SelectContact(kvapi::Config(), [&selected](kvapi::Status status,
                                                       const std::vector<kvapi::ContactNode>& contacts) {
    selected = status.error_code == 0 ? static_cast<int>(contacts.size()) : -2;
  });
  return selected;
}

// Creates the host bridge (it subscribes to the view model) and asks it for
// a session; returns the code the session callback heard at once, or -1.
PLUGIN_API int PluginPrepareSession() {
  g_last_session_code = -1;
  GetKelvoSdkInstance()->PrepareSession(std::make_unique<KelvoSdk::SessionCallback>(
      [](int code, std::string) { g_last_session_code = code; }));
  return g_last_session_code;
}

PLUGIN_API void PluginUseLinkSdk() { GetKVLinkSdkInstance(); }

// A host drops what it holds of the library before unloading it.
PLUGIN_API void PluginRelease() {
  if (g_client) g_client->RemoveObserver(&g_observer);
  g_client.reset();
}
